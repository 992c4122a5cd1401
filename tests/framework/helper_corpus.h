#pragma once
// A small corpus written by the tests: texts in several encodings, a
// document, sub-folders, a zip archive with folders but no directory
// entries, and a name with blanks.

#include <QString>

namespace corpus {

struct TCorpus {
    QString root;          // the corpus folder
    QString sub;           // root/sub
    QString deeper;        // root/sub/deeper
    QString zip;           // root/archive.zip
};

// Writes the corpus into a fresh folder under the test's scratch folder:
//   root: cp1252.txt, utf8 bom.txt, utf8.txt, report.docx, archive.zip
//         (a.txt, docs/b.txt, docs/more/c.txt, docs/more/d.txt)
//   sub:  utf16le.txt, utf16be.txt
//   deeper: last one.txt
TCorpus MakeCorpus(const QString &name);

}  // namespace corpus
