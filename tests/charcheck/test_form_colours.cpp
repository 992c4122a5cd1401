// The checker's form as a freshly started tool has it, with nothing set by
// hand: what is typed into its boxes can be read in a light and in a dark
// palette.

#include "GlyphTally.h"

#include "My_types.h"
#include "VEDRIX5.h"

#include "qvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The inner pixels of a control that stand out from the commonest colour
// there (what the text stands on) by at least half the scale of lightness:
// the text, where it can be seen, or no more than a text cursor's line.
int ReadablePixels(QWidget *w)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner = image.rect().adjusted(4, 4, -4, -4);
    std::map<QRgb, int> seen;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++seen[image.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (const auto &[colour, count] : seen)
        if (count > most) {
            background = colour;
            most = count;
        }
    int readable = 0;
    for (const auto &[colour, count] : seen)
        if (std::abs(qGray(colour) - qGray(background)) >= 96)
            readable += count;
    return readable;
}

QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    return p;
}

}  // namespace

TEST(FormColours, WhatIsTypedIntoAStartedCheckerCanBeRead)
{
    ASSERT_TRUE(VEDRIX5::SetupVedrixSharing(My_types_mini::tt_glyphtally))
        << VEDRIX5::LastError().toStdString();
    My_types::SetCurrentTool(My_types_mini::tt_glyphtally);
    const QPalette light = QApplication::palette();
    const struct {
        const char *palette;
        QPalette colours;
    } palettes[] = {{"light", light}, {"dark", DarkPalette()}};
    for (const auto &p : palettes) {
        QApplication::setPalette(p.colours);
        auto form = std::make_unique<GlyphTally::TForm1>();
        form->show();
        form->ElFolderNameEdit1->setText(QStringLiteral("corpus/texts/WWW MMM"));
        form->ElEditHeaderToCut->setText(QStringLiteral("</head> WWW MMM"));
        const struct {
            QWidget *page;
            QWidget *control;
            const char *what;
        } boxes[] = {
            {form->TabSheetResults, form->ElFolderNameEdit1, "file(s) box"},
            {form->TabSheetResults, form->ElComboBoxFileSpecs->lineEdit(), "mask box"},
            {form->TabSheetSettings, form->ElFontComboBox1->lineEdit(), "font box"},
            {form->TabSheetSettings, form->ElEditHeaderToCut, "header to cut box"},
        };
        for (const auto &b : boxes) {
            form->PageControl1->setCurrentWidget(b.page);
            QApplication::processEvents();
            EXPECT_GE(ReadablePixels(b.control), 40) << p.palette << " palette, " << b.what;
        }
    }
    QApplication::setPalette(light);
}
