// The wide-text label: its defaults, sizing to its text, and transparency.

#include "UnicodeLabelU1.h"

#include <QImage>

#include <gtest/gtest.h>

using UnicodeLabelU1::TUnicodeLabel;

namespace {

// Checks the wide-text label's defaults, its auto-sizing with word wrap, its transparency over a
// parent and its tracking of a width control, by grabbing widgets into images and sampling pixels
// or reading geometry. isColour compares one pixel for exact equality with a colour. Labels
// created with a parent are owned and deleted by that parent, as Qt does for child widgets.
bool isColour(const QImage &image, int x, int y, QColor c)
{
    return image.pixelColor(x, y) == c;
}

}  // namespace

TEST(UnicodeLabel, NewLabelShowsItsNameOnTheWindowColour)
{
    TUnicodeLabel label;
    EXPECT_EQ(label.Text(), QStringLiteral("MyUnicodeLabel"));
    EXPECT_EQ(label.size(), QSize(200, 17));
    EXPECT_EQ(label.Alignment(), 1);
    EXPECT_TRUE(label.AutoSize());
    EXPECT_FALSE(label.WordWrap());
    const QImage image = label.grab().toImage();
    const QColor window = Wdef_mini::MyColourToQColor(Wdef_mini::clWindow);
    // Near the right end of the 200-pixel-wide label no text reaches, so the pixel shows the
    // window-colour background.
    EXPECT_TRUE(isColour(image, 195, 2, window));
    int ink = 0;
    // Counts pixels differing from the window colour in the left 100 columns, where the short
    // default text lies.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < image.height(); ++y)
            ink += !isColour(image, x, y, window);
    EXPECT_GT(ink, 20) << "the text is drawn";
}

// Growing with its text: taller, never wider, capped by the parent's height
// (and without a parent, not capped).
TEST(UnicodeLabel, AutoSizeWithWordWrapGrowsDownOnly)
{
    const QString text = QString(QStringLiteral("many words in a row ")).repeated(30);
    QWidget parent;
    parent.resize(300, 90);
    auto *label = new TUnicodeLabel(&parent);
    label->SetWordWrap(true);
    label->SetText(text);
    // Thirty repeats of a 20-character phrase need far more than 90 pixels when wrapped at 200, so
    // a height of exactly 90 shows the cap at the parent's height.
    EXPECT_EQ(label->width(), 200);
    EXPECT_EQ(label->height(), 90);

    TUnicodeLabel alone;
    alone.SetWordWrap(true);
    alone.SetText(text);
    EXPECT_EQ(alone.width(), 200);
    EXPECT_GT(alone.height(), 90);

    alone.SetText(QStringLiteral("short"));
    EXPECT_LT(alone.height(), 40);
    alone.SetText(QString());
    EXPECT_GT(alone.height(), 5) << "an empty text is measured as one blank";
}

TEST(UnicodeLabel, TransparentLeavesTheParentVisible)
{
    QWidget parent;
    parent.resize(220, 30);
    parent.setAutoFillBackground(true);
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, Qt::red);
    parent.setPalette(p);
    auto *label = new TUnicodeLabel(&parent);
    label->SetText(QStringLiteral("x"));
    label->SetTransparent(true);
    // The point (150, 5) lies inside the label's area, so it is red only when the label leaves the
    // parent's fill showing.
    EXPECT_TRUE(isColour(parent.grab().toImage(), 150, 5, Qt::red));
    label->SetTransparent(false);
    EXPECT_FALSE(isColour(parent.grab().toImage(), 150, 5, Qt::red));
}

TEST(UnicodeLabel, StretchesToTheWidthControlAndForgetsIt)
{
    auto *other = new QWidget;
    other->resize(400, 50);
    TUnicodeLabel label;
    label.SetParentWidthControl(other);
    EXPECT_EQ(label.x(), 10);
    // A 400-pixel control gives x 10 and width 380: a 10-pixel margin on each side.
    EXPECT_EQ(label.width(), 380);
    // Deleting the control must clear the label's pointer to it.
    delete other;
    EXPECT_EQ(label.ParentWidthControl(), nullptr);
}
