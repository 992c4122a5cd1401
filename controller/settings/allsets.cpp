/*
 * Builds a read-only "Current Settings" window with six lists of lines, one each for general, text
 * characteristics and tags plus one for each of the three tools. Below them sits a view of the
 * settings file with password values masked. ShowAllSettings rebuilds every list and the view from
 * the current settings whenever the window is shown, or activated while visible, so changes made
 * elsewhere appear there. Lines come from YesNoLine, OnOffLine and ValueLine, which put ": "
 * between label and value. One shared delegate splits each line at that first ": " and paints the
 * label and the value in the configured colours. ShowCurrentSettings makes the single window on
 * first use, and AllLines returns every shown line as plain text.
 */
#include "allsets.h"

#include "My_string_functions.h"
#include "Shellvar.h"
#include "VEDRIX5.h"
#include "Wdef.h"
#include "Wdef_mini.h"
#include "Wdef_select.h"
#include "Wingenok.h"
#include "colour_utils.h"
#include "control_texts.h"
#include "fixed_text.h"
#include "inifileU.h"
#include "inifile_Consts.h"
#include "qvresourcestrings.h"

#include <QApplication>
#include <cmath>
#include <limits>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace allsets {

TAllSettingsDlg *AllSettingsDlg = nullptr;

QString YesNoLine(const QString &label, bool flag)
{
    // The ": " separator is what lets the delegate colour "yes" or "no" as a value.
    return label + (flag ? QStringLiteral(": yes") : QStringLiteral(": no"));
}

QString OnOffLine(const QString &label, bool flag)
{
    return label + (flag ? QStringLiteral(": on") : QStringLiteral(": off"));
}

QString ValueLine(const QString &label, const QString &value)
{
    // An empty value gives the label alone, with no ": ", so the delegate draws the whole line in
    // label colours.
    return value.isEmpty() ? label : label + QStringLiteral(": ") + value;
}

namespace {

// A stored colour as drawn (system colours through the palette); an unset
// one (all bits) gives the fallback.
QColor colourOf(quint32 c, const QColor &fallback)
{
    // All bits set marks a colour as unset.
    if (c == 0xFFFFFFFFu)
        return fallback;
    return Wdef_mini::MyColourToQColor(c);
}

// Label in the normal-text colours, value in the search-word colours (the
// highlighted pair when selected), each text on its own element's
// background, never a colour made for another background; a long path
// value is shortened in its middle.
class TLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto &c = Wdef_mini::colours_and_typefaces.colours;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor base = option.palette.color(QPalette::Base);
        const QColor text = option.palette.color(QPalette::Text);
        // The first index picks the colour entry and the second picks foreground (0) or background
        // (1). An unset value background falls back to the label background, so the value sits on
        // the same ground.
        const QColor labelFg = colourOf(c[selected ? 1 : 0][0], text);
        const QColor labelBg = colourOf(
            c[selected ? 1 : 0][1], selected ? option.palette.color(QPalette::Highlight) : base);
        const QColor valueFg = colourOf(c[selected ? 9 : 3][0], text);
        const QColor valueBg = colourOf(c[selected ? 9 : 3][1], labelBg);
        const QString line = index.data().toString();
        QRect r = option.rect;
        p->fillRect(r, labelBg);
        // Only the first ": " splits the line, e.g. "Language: English" gives the label "Language:
        // " and the value "English". Heading lines such as "GENERAL" have no ": " and are drawn
        // whole.
        const int colon = int(line.indexOf(QStringLiteral(": ")));
        if (colon < 0) {
            p->setPen(labelFg);
            p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, line);
            return;
        }
        const QString label = line.left(colon + 2);
        QString value = line.mid(colon + 2);
        p->setPen(labelFg);
        p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        // The value begins after the 2-pixel margin, the label's width and a further 2-pixel gap,
        // and its background is filled from there to the right edge.
        r.setLeft(r.left() + 2 + option.fontMetrics.horizontalAdvance(label) + 2);
        p->fillRect(r, valueBg);
        // Only values that look like paths, holding a '/' or a drive ":\", are shortened in the
        // middle. Other values are clipped at the edge.
        if (value.contains(u'/') || value.contains(QStringLiteral(":\\")))
            value = option.fontMetrics.elidedText(value, Qt::ElideMiddle, r.width());
        p->setPen(valueFg);
        p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, value);
    }
};

// A count whose largest values mean "as many as there are" ("maximum"
// stores one below the largest).
QString upToNoLimit(qint64 n, const QString &shown)
{
    // The threshold is 2147483646. That value and anything above it show "no limit", while
    // 2147483645 shows the number passed in.
    return n >= std::numeric_limits<qint32>::max() - 1 ? QStringLiteral("no limit") : shown;
}

void showFocusColour(QWidget *w, bool focused)
{
    QPalette palette = w->palette();
    // An unfocused widget takes the application's Button colour as its base, and a focused one
    // takes the normal Base colour, so the focused box stands out.
    palette.setColor(QPalette::Base, QApplication::palette().color(focused ? QPalette::Base : QPalette::Button));
    w->setPalette(palette);
}

QListWidget *listBox(QWidget *parent, const char *name, TLineDelegate *delegate)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setUniformItemSizes(true);
    l->setItemDelegate(delegate);
    return l;
}

QString iniText(const QString &file)
{
    QFile f(file);
    // An unreadable file gives empty text, and the view then shows only the file name.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // The encoding comes from the data when Qt can detect it, such as from a byte-order mark, and
    // is UTF-8 otherwise.
    auto decoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(decoding.value_or(QStringConverter::Utf8));
    return decode(bytes);
}

// The settings file as shown: the value of any key naming a password is
// masked, whatever the file holds.
QString withoutPasswords(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        const int eq = int(line.indexOf(u'='));
        // The key is the text before the first '='. "ProxyPassword=abc" becomes
        // "ProxyPassword=********", while a line that starts with '=' or has no '=' stays as it
        // is.
        if (eq > 0 && line.left(eq).contains(QStringLiteral("password"), Qt::CaseInsensitive))
            line = line.left(eq + 1) + QStringLiteral("********");
    }
    return lines.join(u'\n');
}

// The conditions of a selection dialog as one text: the first as it
// stands, each later one led by how it joins ("+", "/" or "BUT NOT ").
QString selectionText(Wdef::TSelectTextFile_RecW (*condition)(int), bool quoted)
{
    QString out;
    // Slots are numbered from 1, and empty slots are skipped. Unquoted, slot 1 plus "cat", slot 2
    // or "dog" and slot 3 but-not "mouse" give "cat / dog BUT NOT mouse ". Quoted, they give
    // "\"cat\"/\"dog\"BUT NOT \"mouse\"".
    for (int i = 1; i <= Wdef::SelectAtAllSlots; ++i) {
        const Wdef::TSelectTextFile_RecW rec = condition(i);
        const QString text = Wdef::SelectTextFile_RecWToString(rec).left(Wdef::SelectTextLength);
        if (text.isEmpty())
            continue;
        const QString shown = quoted ? QString(u'"' + text + u'"') : QString(text + u' ');
        const QString gap = quoted ? QString() : QStringLiteral(" ");
        switch (rec.select_type) {
        case Wdef::st_plus:
            // Only a plus condition in slot 1 appears without its joining sign.
            out += i == 1 ? shown : QString(u'+' + gap + shown);
            break;
        case Wdef::st_or:
        case Wdef::st_or_but_not:
            out += u'/' + gap + shown;
            break;
        case Wdef::st_but_not:
            out += QStringLiteral("BUT NOT ") + shown;
            break;
        default:
            break;
        }
    }
    return out;
}

QString selectionLine(const QString &label, bool selecting, Wdef::TSelectTextFile_RecW (*condition)(int),
                      bool quoted)
{
    // When selecting is off, the line reads "label: no", whatever conditions are stored.
    return selecting ? ValueLine(label, selectionText(condition, quoted)) : YesNoLine(label, false);
}

// A number with two decimals and the thousands separator ("1,234.50").
QString twoDecimals(double value)
{
    // Rounding works on the magnitude, and the sign is added only when something is left after
    // rounding, so -0.004 gives "0.00". For 1234.5, hundredths is 123450, giving the integer part
    // 1234 and the decimals "50".
    const qint64 hundredths = qRound64(std::abs(value) * 100);
    const QString sign = value < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
    return sign + Wingenok::IntToDecStr(hundredths / 100) + Wingenok::Myformatsettings().DecimalSeparator +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString langName(const Wdef::fixed_lang_details_rec32 &l)
{
    return fixed_text::Read(l.language_name, 51);
}

}  // namespace

TAllSettingsDlg::TAllSettingsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AllSettingsDlg"));
    setWindowTitle(QStringLiteral("Current Settings"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    // One delegate, owned by the dialogue, paints all six lists.
    auto *delegate = new TLineDelegate(this);
    auto *outer = new QVBoxLayout(this);
    // The three left lists and the three right lists sit side by side on top, with the
    // settings-file view below them, and every part can be resized by splitters.
    auto *main = new QSplitter(Qt::Vertical, this);
    auto *top = new QSplitter(Qt::Horizontal, main);
    auto *leftSide = new QSplitter(Qt::Vertical, top);
    auto *rightSide = new QSplitter(Qt::Vertical, top);
    GeneralListBox = listBox(leftSide, "GeneralListBox", delegate);
    TextCharacteristicsListBox = listBox(leftSide, "TextCharacteristicsListBox", delegate);
    TagsListBox = listBox(leftSide, "TagsListBox", delegate);
    ProminorListBox = listBox(rightSide, "ProminorListBox", delegate);
    SiftlineListBox = listBox(rightSide, "SiftlineListBox", delegate);
    TallysetListBox = listBox(rightSide, "TallysetListBox", delegate);
    Memo1 = new QPlainTextEdit(main);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    control_texts::SetHint(Memo1, qvresourcestrings::_QVHintQshellIniFile);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(main);
    resize(900, 700);
    // Every box starts in the unfocused colour. The dialogue watches every box, so eventFilter can
    // recolour it as focus moves.
    for (QWidget *w : std::initializer_list<QWidget *>{GeneralListBox, TextCharacteristicsListBox, TagsListBox,
                                                      ProminorListBox, SiftlineListBox, TallysetListBox, Memo1}) {
        showFocusColour(w, false);
        w->installEventFilter(this);
    }
}

bool TAllSettingsDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        showFocusColour(static_cast<QWidget *>(watched), event->type() == QEvent::FocusIn);
    // The filter only recolours and never consumes an event.
    return QDialog::eventFilter(watched, event);
}

void TAllSettingsDlg::showEvent(QShowEvent *event)
{
    // Refilled before each show, so a reopened window never shows stale values.
    ShowAllSettings();
    QDialog::showEvent(event);
}

bool TAllSettingsDlg::event(QEvent *event)
{
    // Activating the visible window also refills it, so returning to it picks up settings changed
    // in other windows.
    if (event->type() == QEvent::WindowActivate && isVisible())
        ShowAllSettings();
    return QDialog::event(event);
}

void TAllSettingsDlg::ShowAllSettings()
{
    // There is no return before the restore at the end, so the override cursor is always popped
    // again.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString ini = Shellvar::settings_ini_name;
    // The view starts with the file's path and a blank line. The masked contents follow only if
    // the file exists.
    QString memo = ini + QStringLiteral("\n\n");
    if (QFileInfo::exists(ini))
        memo += withoutPasswords(iniText(ini));
    Memo1->setPlainText(memo);

    const Wdef::text_settings_rec32 &text = *VEDRIX5::GetTextSettings();
    const QString chosen = Shellvar::chosen_texts_summary;
    // Folders are shown lower-cased.
    const auto folder = [](int tool) { return VEDRIX5::GetDefaultDir(quint8(tool)).toLower(); };

    QStringList general = {
        QStringLiteral("GENERAL"),
        YesNoLine(QStringLiteral("show help automatically"), inifileU::show_help_automatically),
        YesNoLine(QStringLiteral("restore last file"), VEDRIX5::GetRetrieveLastFile()),
        OnOffLine(QStringLiteral("numbers included in word lists"), VEDRIX5::GetDefaultNumbering()),
        QStringLiteral("PRINTING"),
        YesNoLine(QStringLiteral("in colour"), !VEDRIX5::GetPrinterSettings().monochrome),
        QStringLiteral("ADVANCED"),
        ValueLine(QStringLiteral("User .dll filename"), VEDRIX5::GetUserDLLName()),
        QStringLiteral("COLOURS"),
    };
    const auto &ct = Wdef_mini::colours_and_typefaces;
    // The same index i picks the entry name and its colours and typeface, so the name table and
    // the colour and typeface tables must be in the same order.
    for (size_t i = 0; i < inifile_Consts::colour_entry_names.size(); ++i)
        general << QString::fromUtf16(inifile_Consts::colour_entry_names[i]) + QStringLiteral(" = ") +
                       colour_utils::TranslateFromColour(ct.colours[i][0], ct.colours[i][1], ct.typefaces[i]);
    GeneralListBox->clear();
    GeneralListBox->addItems(general);

    TagsListBox->clear();
    TagsListBox->addItems({
        QStringLiteral("TAGS"),
        ValueLine(QStringLiteral("filename"), inifileU::tag_file_name),
        YesNoLine(QStringLiteral("activated"), VEDRIX5::GetTagsWanted()),
        ValueLine(QStringLiteral("tags to translate filename"), inifileU::tags_to_translate_file_name),
        YesNoLine(QStringLiteral("activated"), VEDRIX5::GetTagsTranslateWanted()),
        ValueLine(QStringLiteral("tags to ignore"), Wdef::IgnoreTag_TypeToString(text)),
        YesNoLine(QStringLiteral("activated"), text.ignore_tags_activated),
        QStringLiteral("headers"),
        ValueLine(QStringLiteral("HTML/XML/SGML header end"), VEDRIX5::GetEndOfTextHeader()),
        YesNoLine(QStringLiteral("activated"), VEDRIX5::GetEndOfTextHeaderProcessing()),
        QStringLiteral("selecting"),
        selectionLine(QStringLiteral("select within texts"), VEDRIX5::GetTextSelectingWithin(),
                      &VEDRIX5::GetTextSelectWithinContext, true),
        selectionLine(QStringLiteral("select between texts"), VEDRIX5::GetTextSelectingAtAll(),
                      &VEDRIX5::GetTextSelectAtAllString, false),
    });

    const Wdef::fixed_lang_details_rec32 lang = VEDRIX5::GetLangDetails();
    QStringList chars = {
        QStringLiteral("TEXT CHARACTERISTICS"),
        ValueLine(QStringLiteral("default folder"), VEDRIX5::GetDefaultTextDir().toLower()),
        QStringLiteral("Language: ") + langName(lang),
        YesNoLine(QStringLiteral("hyphen breaks word"), lang.hyphen_breaks),
        YesNoLine(QStringLiteral("numbers included in word lists"), text.numbers_included),
        QStringLiteral("extra ANSI symbols within a word: ") +
            QString::fromUtf16(lang.extra_symbols, std::min<int>(lang.extra_symbols_end, 10)).left(11),
    };
    const Wdef::conc_save_rec32 &concRec = *VEDRIX5::GetConcSaveRec();
    const char *formats[] = {"Text format: ASCII", "Text format: HTML", "Text format: SGML"};
    // Formats 0 to 2 get a line, and any value above 2 adds none.
    if (concRec.text_format <= 2)
        chars << QString::fromLatin1(formats[concRec.text_format]);
    // The markers in the order shown, each with its slot of the text
    // settings (sentence, paragraph, heading, section; start before end).
    const struct {
        const char *label;
        int slot;
    } markers[] = {{"start of heading marker: ", 18}, {"start of section marker: ", 20},
                   {"start of sentence marker: ", 14}, {"start of paragraph marker: ", 16},
                   {"end of heading marker: ", 19},   {"end of section marker: ", 21},
                   {"end of sentence marker: ", 15},  {"end of paragraph marker: ", 17}};
    for (const auto &marker : markers) {
        // Marker slots are numbered from FirstTextMarkerSlot, so subtracting it gives the index
        // into text.markers. The display order (heading, section, sentence, paragraph) differs
        // from the slot order.
        const Wdef::text_marker_rec &m = text.markers[marker.slot - Wdef::FirstTextMarkerSlot];
        const QString label = QString::fromLatin1(marker.label);
        // Only the end-of-sentence marker, slot 15, is shown as "auto" when its automatic flag is
        // set. Every other marker shows its stored text, made readable.
        if (marker.slot == 15 && m.automatic)
            chars << label + QStringLiteral("auto");
        else
            chars << label + Wdef::EncodedCRLFTABToReadableStr(fixed_text::Read(m.text, 100));
    }
    chars << QStringLiteral("default text file specifications") + VEDRIX5::GetDefaultTextSpecs() << chosen;
    TextCharacteristicsListBox->clear();
    TextCharacteristicsListBox->addItems(chars);

    const Wdef::conc_save_rec32 &conc = *VEDRIX5::GetConcSaveRec();
    const Wdef::keywords_settings_rec32 &kw = *VEDRIX5::GetKeywordsSettings();
    const auto number = [](qint64 n) { return QString::number(n); };
    const auto sortName = [](int key) {
        // A sort key outside the table gives an empty name, so two bad keys show just ",".
        return key >= 0 && key < Wdef::SortKeyCount ? QString::fromUtf16(Wdef::sort_str_arr[size_t(key)])
                                                    : QString();
    };
    const auto horizons = [](qint32 packed) {
        // The low 16 bits hold the left horizon and the high 16 bits the right one, so 0x00050003
        // gives "-3 to +5".
        return QStringLiteral("-%1 to +%2").arg(QString::number(packed & 0xFFFF),
                                                QString::number((packed >> 16) & 0xFFFF));
    };
    // The stop list of a tool, whether it is on, and its custom filter.
    const auto listLines = [](quint8 tool) {
        return QStringList{
            ValueLine(QStringLiteral("stop list"), VEDRIX5::GetLemmaMatchStopFilename(tool, 2)),
            YesNoLine(QStringLiteral("activated"), VEDRIX5::GetLemmaMatchStopWanted(tool, 2)),
            YesNoLine(QStringLiteral("custom filter"), VEDRIX5::GetUseUserFilter(tool)),
        };
    };

    SiftlineListBox->clear();
    SiftlineListBox->addItems(
        QStringList{QStringLiteral("SIFTLINE"), ValueLine(QStringLiteral("default folder"), folder(1)),
                    ValueLine(QStringLiteral("default extension"), VEDRIX5::GetToolExtension(1)),
                    ValueLine(QStringLiteral("search word"), VEDRIX5::GetDefaultSearchword().left(80)),
                    ValueLine(QStringLiteral("excluding"), VEDRIX5::GetDefaultExclusionword().left(80)),
                    ValueLine(QStringLiteral("context word"), VEDRIX5::GetDefaultContextword().left(80)),
                    ValueLine(QStringLiteral("max. concordance entries wanted"),
                              upToNoLimit(VEDRIX5::GetDefaultConcLinesWanted(),
                                          number(VEDRIX5::GetDefaultConcLinesWanted()))),
                    ValueLine(QStringLiteral("concordance sort"),
                              sortName(conc.sorts[0]) + u',' + sortName(conc.sorts[1])),
                    YesNoLine(QStringLiteral("concordance blanking"), VEDRIX5::GetDefaultBlanking()),
                    ValueLine(QStringLiteral("min. collocate length"), number(VEDRIX5::GetDefaultCollocMinLength())),
                    ValueLine(QStringLiteral("min. collocate frequency"), number(VEDRIX5::GetDefaultCollocMinFreq())),
                    ValueLine(QStringLiteral("collocate horizons"), horizons(VEDRIX5::GetDefaultCollocHorizons())),
                    ValueLine(QStringLiteral("context horizons"), horizons(VEDRIX5::GetDefaultContextHorizons())),
                    ValueLine(QStringLiteral("characters to save"), number(conc.characters_to_save))}
        << listLines(1) << chosen);

    ProminorListBox->clear();
    ProminorListBox->addItems(
        QStringList{QStringLiteral("PROMINOR"), ValueLine(QStringLiteral("default folder"), folder(2)),
                    ValueLine(QStringLiteral("reference corpus"), VEDRIX5::GetReferenceCorpus()),
                    ValueLine(QStringLiteral("default extension"), VEDRIX5::GetToolExtension(2)),
                    ValueLine(QStringLiteral("max. keywords"), number(kw.max_wanted)),
                    ValueLine(QStringLiteral("min. keywords frequency"), number(kw.min_frequency)),
                    ValueLine(QStringLiteral("max. p value"), My_string_functions::PValueStr(kw.max_p_value)),
                    ValueLine(QStringLiteral("keywords procedure"), VEDRIX5::GetKeynessProc() == 0
                                                                        ? QStringLiteral("chi-square")
                                                                        : QStringLiteral("log likelihood")),
                    QStringLiteral("database:"),
                    ValueLine(QStringLiteral("default database extension"), VEDRIX5::GetKWDBExtension()),
                    ValueLine(QStringLiteral("min. database frequency"),
                              number(VEDRIX5::GetKeywordsDatabaseSettings()->min_frequency)),
                    ValueLine(QStringLiteral("min. associates texts"), number(VEDRIX5::GetMinimumAssociateTexts()))}
        << listLines(2) << chosen);

    const Wdef::wordlist_index_rec32 index = VEDRIX5::GetWordlistIndexSettings();
    TallysetListBox->clear();
    TallysetListBox->addItems(
        QStringList{
            QStringLiteral("TALLYSET"), ValueLine(QStringLiteral("default folder"), folder(0)),
            YesNoLine(QStringLiteral("numbers included in word lists"), text.numbers_included),
            ValueLine(QStringLiteral("default extension"), VEDRIX5::GetToolExtension(0)),
            ValueLine(QStringLiteral("word lengths"), QStringLiteral("%1-%2")
                .arg(QString::number(VEDRIX5::GetMinimumWordLength()),
                     QString::number(VEDRIX5::GetMaximumWordLength()))),
            YesNoLine(QStringLiteral("shorten any longer ones"), VEDRIX5::GetExactWordLength()),
            ValueLine(QStringLiteral("word frequencies"),
                      QStringLiteral("%1-%2").arg(QString::number(VEDRIX5::GetMinimumWordFrequency()), upToNoLimit(VEDRIX5::GetMaximumWordFrequency(),
                                           Wingenok::IntToDecStr(VEDRIX5::GetMaximumWordFrequency())))),
            ValueLine(QStringLiteral("type/token basis"), number(VEDRIX5::GetTokenLimit())),
            YesNoLine(QStringLiteral("store capitalised words only"), VEDRIX5::GetCutLowCase())}
        << listLines(0)
        << QStringList{QStringLiteral("INDEXING"), ValueLine(QStringLiteral("span"), number(index.span)),
                       ValueLine(QStringLiteral("minimum mutual info"), twoDecimals(index.min_mutual_info)),
                       ValueLine(QStringLiteral("maximum percent"), twoDecimals(index.max_percent))}
        << chosen);
    QApplication::restoreOverrideCursor();
}

QStringList TAllSettingsDlg::AllLines() const
{
    QStringList out;
    // Lines come out in box order and then one entry per line of the settings-file view. They
    // reflect the last ShowAllSettings, not the current settings.
    for (QListWidget *l : {GeneralListBox, TextCharacteristicsListBox, TagsListBox, ProminorListBox,
                           SiftlineListBox, TallysetListBox})
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
    out << Memo1->toPlainText().split(u'\n');
    return out;
}

void ShowCurrentSettings()
{
    // The window is made once without a parent and then reused. Showing it triggers showEvent and
    // activating it triggers event, so its contents are rebuilt each time it is brought forward.
    if (!AllSettingsDlg)
        AllSettingsDlg = new TAllSettingsDlg;
    AllSettingsDlg->show();
    AllSettingsDlg->raise();
    AllSettingsDlg->activateWindow();
}

}  // namespace allsets
