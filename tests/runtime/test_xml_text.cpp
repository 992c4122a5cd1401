// XML character data: escaping by code point and leaving out what XML
// forbids, in one pass that hands plain text back untouched.

#include "My_xml.h"

#include <gtest/gtest.h>

TEST(XmlText, EscapedByCodePointAndForbiddenCharactersLeftOut)
{
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QStringLiteral("plain words, 1-2 (x)"), QStringLiteral("plain words, 1-2 (x)")},
        {QStringLiteral("a<b>&'\""), QStringLiteral("a&#60;b&#62;&#38;&#39;&#34;")},
        {QStringLiteral("tab\tlf\ncr\r del\x7F"), QStringLiteral("tab\tlf\ncr\r del\x7F")},
        {QStringLiteral("caf\u00e9 \u0645"), QStringLiteral("caf&#233; &#1605;")},
        {QString::fromUtf8("\xF0\x9F\x98\x80!"), QStringLiteral("&#128512;!")},
        {QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00) + QStringLiteral("c"),
         QStringLiteral("abc")},
        {QStringLiteral("x") + QChar(0xD83D), QStringLiteral("x")},
        {QStringLiteral("\x01\x1F") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xFFFD),
         QStringLiteral("&#65533;")},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        QString appended = QStringLiteral("<");
        My_xml::AppendEscaped(appended, c.text);
        EXPECT_EQ(appended, QStringLiteral("<") + c.escaped) << c.text.toStdString();
        QString scratch;
        EXPECT_EQ(My_xml::Escaped(c.text, scratch), c.escaped) << c.text.toStdString();
    }
}

TEST(XmlText, PlainTextIsHandedBackWithoutACopy)
{
    const QString plain = QStringLiteral("nothing to escape here");
    QString scratch;
    const QStringView view = My_xml::Escaped(plain, scratch);
    EXPECT_EQ(view.data(), plain.data());
    EXPECT_TRUE(scratch.isEmpty());
    const QString special = QStringLiteral("fish & chips");
    EXPECT_EQ(My_xml::Escaped(special, scratch), QStringLiteral("fish &#38; chips"));
    EXPECT_EQ(My_xml::Escaped(special, scratch).data(), scratch.data());
}
