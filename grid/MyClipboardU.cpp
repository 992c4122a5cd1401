/*
 * Wraps the desktop clipboard as plain text through one function-local instance. Each call first
 * checks that the running application object is a QGuiApplication, so without one, reading gives
 * empty text and writing does nothing.
 */
#include "MyClipboardU.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace MyClipboardU {

namespace {
// qobject_cast gives null when there is only a QCoreApplication or no application at all, and then
// there is no clipboard.
QClipboard *Desktop()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}
}  // namespace

void TMyClipboard::Clear()
{
    if (QClipboard *c = Desktop())
        c->clear();
}

QString TMyClipboard::GetAsWideText() const
{
    QClipboard *c = Desktop();
    if (!c)
        return {};
    const QMimeData *data = c->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

void TMyClipboard::SetAsWideText(const QString &text)
{
    if (QClipboard *c = Desktop())
        c->setText(text);
}

TMyClipboard &Clipboard()
{
    // Made on the first call, once, however many callers there are.
    static TMyClipboard instance;
    return instance;
}

void CopyTextToClipboard(const QString &text)
{
    // Both calls go through Desktop(), so without a GUI application neither does anything.
    Clipboard().Clear();
    Clipboard().SetAsWideText(text);
}

}  // namespace MyClipboardU
