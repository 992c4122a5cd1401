#pragma once
// Wide (UTF-16) text on the clipboard, in and out.

#include <QString>

namespace MyClipboardU {

// The program's clipboard: the desktop clipboard seen as wide text.
class TMyClipboard {
public:
    void Clear();
    // The clipboard's text, converted to wide text by the platform when it
    // holds another form of text; empty when it holds no text.
    QString GetAsWideText() const;
    void SetAsWideText(const QString &text);

private:
    friend TMyClipboard &Clipboard();
    TMyClipboard() = default;
};

// The one instance of the program, made on first use.
TMyClipboard &Clipboard();

// Clears the clipboard and puts text on it (nothing without a desktop).
void CopyTextToClipboard(const QString &text);

}  // namespace MyClipboardU
