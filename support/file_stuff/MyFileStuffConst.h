/*
 * Message texts of the chunker, the file comparer and the folder and zip iterator, as constant C
 * strings. Callers join them with names: FileContentsType throws sCannotOpen followed by the file
 * name.
 */
#pragma once
// Messages of the file units, in one place so a translation can replace them.

namespace MyFileStuffConst {

// File chunker.
inline constexpr const char *sZipOperationFailed = "Zip operation failed";
inline constexpr const char *sCopyFailure = "Copy failure";
// The text ends in ": " because the failing name is appended after it.
inline constexpr const char *sUnzipOperationFailed = "Unzip operation failed: ";
// The spaces at the ends of sInsertDisk and sIn show that each is joined with other text on both
// or one side.
inline constexpr const char *sInsertDisk = "Insert disk ";
inline constexpr const char *sIn = " in ";
inline constexpr const char *sChangeDisk = "Change Disk";
inline constexpr const char *sNoRoom = "No room";
inline constexpr const char *sChunkSizeTooSmall = "The chunk size is too small for this file: ";
inline constexpr const char *sNotAChunkFile = "Not a valid first chunk file: ";
inline constexpr const char *sChunkFromAnotherSet = "This chunk belongs to another set: ";
inline constexpr const char *sDamagedChunk = "This chunk is damaged: ";
inline constexpr const char *sBadStoredName = "The chunk set holds no usable file name: ";
inline constexpr const char *sChunkWouldOverwriteSource =
    "A chunk file would take the place of the file being split: ";
// The text starts with a space because the file name goes in front of it.
inline constexpr const char *sFileExists = " exists already. Overwrite it (the old file is kept with the ending .bak)?";
inline constexpr const char *sOverwriteCaption = "Overwrite";
inline constexpr const char *sCannotOpen = "Cannot open: ";

// File comparer.
inline constexpr const char *sComparison = "Comparison";
// sMatches and sDoesntMatch have spaces on both sides because they stand between two names.
inline constexpr const char *sMatches = " matches ";
inline constexpr const char *sDoesntMatch = " doesn't match ";

// Folder and zip iterator.
inline constexpr const char *sCannotWriteTo = "Cannot write to: ";
// SaveFavourites appends the favourites file name to sCannotWriteTo, and ReadFavourites appends it
// to sCannotRead.
inline constexpr const char *sCannotRead = "Cannot read: ";

}  // namespace MyFileStuffConst
