// The desktop's file associations of the result files, judged by the
// desktop's own programs with the user's data and configuration folders in
// the scratch folder: the entry is valid, the types open with the
// controller, and clearing takes away only what we added.

#include "General_settingsU.h"
#include "Mykpsmall.h"
#include "file_associationsU.h"
#include "helper_boxes.h"
#include "mfileass.h"
#include "qvfileassociations.h"
#include "qvtest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Associations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::DesktopFileValidate));
        ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::XdgMime));
        ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::Gio));
        ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::UpdateMimeDatabase));
        root = qvtest::scratchDir() + QStringLiteral("/assoc");
        QDir(root).removeRecursively();
        data = root + QStringLiteral("/data");
        config = root + QStringLiteral("/config");
        QDir().mkpath(data);
        QDir().mkpath(config);
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        // Only our folders: the desktop tools look nowhere else.
        qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", config.toLocal8Bit());
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    }

    QString run(const QString &program, const QStringList &args, int *code = nullptr)
    {
        QString out;
        const int c = qvtest::runProgram(program, args, &out);
        if (code)
            *code = c;
        return out.trimmed();
    }

    QString mimeapps() const
    {
        QFile f(config + QStringLiteral("/mimeapps.list"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString root, data, config;
};

}  // namespace

TEST_F(Associations, SetThenClearLeavesOtherProgramsAlone)
{
    const QString foreign = QStringLiteral("[Default Applications]\n"
                                           "text/plain=other-editor.desktop;\n"
                                           "[Added Associations]\n"
                                           "image/png=viewer.desktop;\n");
    {
        QFile f(config + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(foreign.toUtf8());
    }
    // A program whose path needs quoting in an Exec line (it must exist:
    // the desktop hides entries whose program is missing).
    const QString program = root + QStringLiteral("/bin dir/quo\"rv$ane");
    QDir().mkpath(root + QStringLiteral("/bin dir"));
    {
        QFile p(program);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("#!/bin/sh\n");
        p.close();
        p.setPermissions(p.permissions() | QFileDevice::ExeOwner);
    }

    // "lst" and ".LST" name the same extension; a list may end in ";".
    ASSERT_TRUE(mfileass::AssociateExtensions(program, QStringLiteral(".cnc; lst;.LST;"), true));
    const QString desktop = data + QStringLiteral("/applications/") + qvplatform::AssociationDesktopId;
    int code = -1;
    const QString validation = run(QStringLiteral("desktop-file-validate"), {desktop}, &code);
    EXPECT_EQ(code, 0) << validation.toStdString();
    EXPECT_TRUE(validation.isEmpty()) << validation.toStdString();
    EXPECT_EQ(qvplatform::AssociatedExtensions(), (QStringList{QStringLiteral(".cnc"), QStringLiteral(".lst")}));
    for (const char *type : {"application/x-quorvane-lst", "application/x-quorvane-cnc"})
        EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                   QString::fromLatin1(type)}),
                  qvplatform::AssociationDesktopId);
    EXPECT_TRUE(run(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("application/x-quorvane-lst")})
                    .contains(qvplatform::AssociationDesktopId));
    // The MIME database knows the extension.
    QFile sample(root + QStringLiteral("/words.lst"));
    ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
    sample.write("x\n");
    sample.close();
    EXPECT_TRUE(run(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                            QStringLiteral("standard::content-type"), sample.fileName()})
                    .endsWith(QStringLiteral("standard::content-type: application/x-quorvane-lst")));
    // The entry hands the program over whole.
    EXPECT_EQ(qvplatform::DesktopExecLine(program),
              u'"' + root + QStringLiteral("/bin dir/quo\\\"rv\\$ane\" %f"));

    // Clearing one extension takes away only it.
    ASSERT_TRUE(mfileass::AssociateExtensions(program, QStringLiteral(".lst;"), false));
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("application/x-quorvane-lst")}),
              QString());
    EXPECT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("application/x-quorvane-cnc")}),
              qvplatform::AssociationDesktopId);
    EXPECT_TRUE(mimeapps().contains(QStringLiteral("\ntext/plain=other-editor.desktop;\n")));

    // Clearing the rest leaves exactly the other programs' lines.
    ASSERT_TRUE(mfileass::AssociateExtensions(program, QStringLiteral(".cnc;"), false));
    EXPECT_FALSE(QFile::exists(desktop));
    EXPECT_EQ(mimeapps(), foreign);
    // Clearing what is not set changes nothing.
    ASSERT_TRUE(mfileass::AssociateExtensions(program, QStringLiteral(".kws;"), false));
    EXPECT_EQ(mimeapps(), foreign);
}

// Outside a desktop session xdg-open takes the first word of the Exec line
// as the program: a plain path must stand there without quotes, and the
// result file reaches the program whole.
TEST_F(Associations, ResultFilesOpenWithXdgOpenOutsideADesktopSession)
{
    ASSERT_TRUE(qvtest::requireJudge(qvtest::Judge::XdgOpen));
    const QString opened = root + QStringLiteral("/opened.txt");
    const QString program = root + QStringLiteral("/bin/quorvane");
    QDir().mkpath(root + QStringLiteral("/bin"));
    {
        QFile p(program);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(opened).toUtf8());
        p.close();
        p.setPermissions(p.permissions() | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(qvplatform::DesktopExecLine(program), program + QStringLiteral(" %f"));
    ASSERT_TRUE(mfileass::AssociateExtensions(program, QStringLiteral(".lst;"), true));
    int code = -1;
    const QString validation = run(QStringLiteral("desktop-file-validate"),
                                   {data + QStringLiteral("/applications/") + qvplatform::AssociationDesktopId}, &code);
    EXPECT_EQ(code, 0) << validation.toStdString();

    const QString sample = root + QStringLiteral("/my words.lst");
    QFile f(sample);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\n");
    f.close();
    // xdg-open's generic mode: no desktop named, a display to open on.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP"), display = qgetenv("DISPLAY");
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("DISPLAY", ":99");
    const QString out = run(QStringLiteral("xdg-open"), {sample}, &code);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(qvtest::waitFor([&] { return QFile::exists(opened); })) << out.toStdString();
    QFile got(opened);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(got.readAll()), sample);
}

TEST_F(Associations, DialogTicksEveryResultExtensionAndThePageReportsTheOutcome)
{
    TBoxes boxes{Mykpsmall::mrOK};
    // What is written is only told: the box offers nothing to cancel.
    unsigned buttons = ~0u;
    Mykpsmall::MsgDlgHook = [&](const QString &text, const QString &, unsigned flags) {
        boxes.texts << text;
        buttons = flags & 0xF;
        return int(Mykpsmall::mrOK);
    };
    General_settingsU::TFormGeneralSettings page;
    // The dialog as the user leaves it: ".kws" unticked, then OK.
    QTimer::singleShot(0, [] {
        auto *dialog = file_associationsU::FormFileAssociations;
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->Items().size(), 3);
        for (QCheckBox *b : dialog->Items())
            if (b->text() == u".kws")
                b->setChecked(false);
        dialog->accept();
    });
    page.ButtonAssociateExtensionsClick();
    EXPECT_EQ(file_associationsU::FormFileAssociations->CheckedExtensions(), QStringLiteral(".cnc;.lst;"));
    EXPECT_EQ(qvplatform::AssociatedExtensions(), (QStringList{QStringLiteral(".cnc"), QStringLiteral(".lst")}));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral(".cnc;.lst;"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(buttons, unsigned(Mykpsmall::MB_OK));
}
