/*
 * Gathers the English texts of lists, the Choose Texts window, the data grid, settings pages and
 * spreadsheet export as named QString constants in one namespace. Because they are declared
 * inline, each constant is a single object shared by every unit that includes the header.
 * QStringLiteral lays out the UTF-16 data at compile time, so no conversion runs when a text is
 * read. A '\r' inside a text breaks the message into lines, and a text with two markers relies on
 * arg replacing the lowest-numbered marker first.
 */
#pragma once
// The suite's shared English resource strings. Placeholders are %1, %2 ...
// filled with QString::arg. Units that need more add them here.

#include <QString>

namespace Generalruntime2const {

// Chosen texts: lists, printing, notes.
inline const QString _QVToolTextFiles = QStringLiteral("%1 text files");
inline const QString _QVFilename = QStringLiteral("Filename");
inline const QString _QVFolder = QStringLiteral("Folder");
inline const QString _QVSize = QStringLiteral("Size");
inline const QString _QVWords = QStringLiteral("Words");
inline const QString _QVUnicode = QStringLiteral("Unicode");
inline const QString _QVWanted = QStringLiteral("Wanted");
// %1 is the number of files and %2 where they were loaded from; a two-string arg call fills them
// in that order, so the count must already be text.
inline const QString _QVNManyTextFilesLoadedFrom = QStringLiteral("%1 text files loaded from %2");
// %1 is the name of the text that was loaded.
inline const QString _QVAutomaticallyLoaded =
    QStringLiteral("%1 was loaded automatically as a sample text.");
// This and the next constant are two halves of one sentence; the first ends with a comma, so they
// read as one only when shown one after the other.
inline const QString _QVToChooseTheRightLanguage =
    QStringLiteral("To choose the right language for your texts,");
inline const QString _QVSettingsTextAndLanguages =
    QStringLiteral("see Settings | Language and Text.");

// The Choose Texts window.
inline const QString _QVSelectFolder = QStringLiteral("Select a folder");
inline const QString _QVDesktop = QStringLiteral("Desktop");
// A count of one has its own text with no marker, so it reads "1 file" rather than going through
// the "%1 files" form below.
inline const QString _QV1Text = QStringLiteral("1 file");
inline const QString _QVNmanyFiles = QStringLiteral("%1 files");
inline const QString _QV1Folder = QStringLiteral("1 folder");
// Both this and the next text start with a space and carry no marker, so each is meant to follow a
// number written just before it; the next one also ends with a space for the folder name that
// comes after it.
inline const QString _QVSpaceFolders = QStringLiteral(" folders");
inline const QString _QVSpaceFilesIn = QStringLiteral(" files in ");
inline const QString _QVStoreAllDir = QStringLiteral("Store all the files in %1");
// %1 is the number of files and %2 the folder, filled in that order.
inline const QString _QVStoreDir = QStringLiteral("Store the %1 files in %2");
inline const QString _QVAndSubFolders = QStringLiteral("and in their sub-folders");
inline const QString _QVAndZipFiles = QStringLiteral("and inside .zip files");
inline const QString _QVIncludeDocs =
    QStringLiteral("include word-processor or PDF documents, which are not plain text");
inline const QString _QVTookNSeconds = QStringLiteral("took %1 seconds");
inline const QString _QVRandomSelection = QStringLiteral("Random selection");
inline const QString _QVHowMany = QStringLiteral("How many?");
inline const QString _QVNRandomlySortedFiles = QStringLiteral("%1 files randomly selected");
inline const QString _QVHighLighted = QStringLiteral("highlighted");
// %1 is the file count and %2 the folder count.
inline const QString _QVStoredNmanyFilesInDFolders =
    QStringLiteral("%1 files stored in %2 folders");
// %1 is the count already in that unit; the texts do no dividing, so the caller converts before
// filling %1.
inline const QString _QVBytes = QStringLiteral("%1 bytes");
inline const QString _QVKBytes = QStringLiteral("%1 Kbytes");
inline const QString _QVNoTextsChosen = QStringLiteral("no texts chosen");

// The data grid: status bar, hints, cells and its message boxes.
inline const QString _QVExpandThisLine = QStringLiteral("Drag the line below to make this row taller.");
inline const QString _QVEachRulerDivisionIsNmanyWords = QStringLiteral("Each ruler division is %1 words");
// %1 is the word count of the highlighted span of the plot.
inline const QString _QVWholePlotHighlightedIsNmanyWords =
    QStringLiteral("The whole plot highlighted is %1 words");
inline const QString _QVPLotData = QStringLiteral("plot data");
inline const QString _QVToSeeLinkgramDetailsGetWordsIntoListbox =
    QStringLiteral("To see Linkgram details, first get the words into the list box.");
inline const QString _QVIgnorePunctuationInWordClusters =
    QStringLiteral("Ignore punctuation in word clusters?");
// The '\r' puts the file name, %1, on a line of its own under the question.
inline const QString _QVIncludeThisFileQuery = QStringLiteral("Include this file?\r%1");
inline const QString _QVNoSentencesFound = QStringLiteral("No sentences were found.");
// The two markers are shown in quotes, the start marker %1 before the end marker %2.
inline const QString _QVSentenceMarkersNotFound =
    QStringLiteral("The sentence markers \"%1\" and \"%2\" were not found in the text.");
inline const QString _QVNetwork = QStringLiteral("Network");
inline const QString _QVBeAwareNetworkIsSlow = QStringLiteral(
    "Be aware that working over a network is slow: texts and results travel over it.");
inline const QString _QVREferenceTextTooShortOrProblematic =
    QStringLiteral("The reference text\r%1\ris too short or has a problem.");
inline const QString _QVSavedOK = QStringLiteral("saved OK.");
inline const QString _QVOpenIndexNow = QStringLiteral("Open the index now?");
inline const QString _QVViewFileNow = QStringLiteral("View the file now?");
inline const QString _QVDontTellMeAgain = QStringLiteral("Don't tell me again");
// %1 names the refused column and %2 lists the columns that can be edited.
inline const QString _QVCantEditThisColumn =
    QStringLiteral("Column %1 cannot be edited. Columns you can edit: %2");

// The General settings page.
inline const QString _QVWindowsDefault = QStringLiteral("desktop default");
inline const QString _QVLargeIcons = QStringLiteral("large icons");
inline const QString _QVSmallIcons = QStringLiteral("small icons");
inline const QString _QVList = QStringLiteral("list");
inline const QString _QVDetails = QStringLiteral("details");
inline const QString _QVThumbnails = QStringLiteral("thumbnails");
inline const QString _QVTiles = QStringLiteral("tiles");
// %1 and the next text's %1 take version strings already formatted as text.
inline const QString _QVThisVersion = QStringLiteral("Your version: %1");
inline const QString _QVLatestVersion = QStringLiteral("Latest available: %1");
inline const QString _QVRestoreFactoryDefaults = QStringLiteral("restore all the factory defaults");
inline const QString _QVForegroundText = QStringLiteral("sample text");
inline const QString _QVInstallAnyPrinter = QStringLiteral("How to install a printer");

// The grid's spreadsheet export.
inline const QString _QVQuorvaneList = QStringLiteral("Quorvane %1");
inline const QString _QVXcontinued = QStringLiteral("%1 continued");
inline const QString _QVPlotDivisions = QStringLiteral("Plot divisions");
inline const QString _QVDivisions = QStringLiteral("Divisions");
inline const QString _QVFirstPlotPosition = QStringLiteral("First plot position");
// %1 is the row number.
inline const QString _QVRowNumber = QStringLiteral("Row %1");
inline const QString _QVEtc = QStringLiteral("etc.");
inline const QString _QVBasicStatistics = QStringLiteral("Basic statistics");
inline const QString _QVDone = QStringLiteral("Done");

// The grid's column layout dialog and its calculator.
inline const QString _QVSaveTheseSettings =
    QStringLiteral("Save these column settings as the customised headings of %1 lists?");
// %1 is the expression being checked, set on a line of its own; in the next text the question mark
// also falls on a further line.
inline const QString _QVunmatched_bracket = QStringLiteral("The brackets of\r%1\rdo not match.");
inline const QString _QVInsertBracket = QStringLiteral("Insert brackets so that it reads\r%1\r?");
// %1 names what would be deleted.
inline const QString _QVDeleteS = QStringLiteral("Delete %1?");

// Settings of the tools: selection of texts, tag and list files.
inline const QString _QVCutXCharacters = QStringLiteral("cut %1 characters at the start of each line");
// The two adjacent literals are joined into one string at compile time before QStringLiteral takes
// it.
inline const QString _QVSwitchOnNeedsSwitchOff =
    QStringLiteral("Each section needs both a start (\"from\") and an end (\"to\"): "
                   "fill both boxes of a pair, or neither.");
inline const QString _QVLoadCaption = QStringLiteral("Load");
inline const QString _QVClearCaption = QStringLiteral("Clear");
inline const QString _QVTagFileEntriesFound = QStringLiteral("tag-file entries found");
inline const QString _QVTagsToTranslateFound = QStringLiteral("entities to translate found");
inline const QString _QVNoLimits = QStringLiteral("no limits");
inline const QString _QVStopAtPunctuation = QStringLiteral("stop at punctuation");
inline const QString _QVStopAtSentenceBre = QStringLiteral("stop at sentence break");
inline const QString _QVStopAtParagraphBr = QStringLiteral("stop at paragraph break");
inline const QString _QVStopAtHeadingBrea = QStringLiteral("stop at heading break");
inline const QString _QVStopAtSectionBrea = QStringLiteral("stop at section break");
inline const QString _QVStopAtEndOfText = QStringLiteral("stop at end of text");

}  // namespace Generalruntime2const
