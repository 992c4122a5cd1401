/*
 * Checks settings files through a separate reader: readFiles runs python once over every file and
 * hands back its JSON. configparserRead takes one file's part of that, iniValue one key, and
 * configparserDisagreements gathers the files of all expectations, reads them in one run and lists
 * every value that differs. A failed python run is already a test failure and yields an empty
 * object, so later lookups come out as "<missing>".
 */
#include "helper_settings_ini.h"

#include "qvtest.h"

#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

namespace settings_ini_judge {

namespace {

// {file: {section: {key: value}}} for every file named, in one run of python.
QJsonObject readFiles(const QStringList &files)
{
    // interpolation=None leaves "%" in values as written, and optionxform=str stops configparser
    // from lowercasing keys. In its default strict mode a duplicate section or key raises an
    // error, which shows up as a non-zero exit.
    const QString script = QStringLiteral(
        "import configparser,json,re,sys\n"
        "out={}\n"
        "for path in sys.argv[1:]:\n"
        "  c=configparser.ConfigParser(interpolation=None,delimiters=('=',))\n"
        "  c.SECTCRE=re.compile(r'\\[(?P<header>[^\\]]+)\\]$')\n"
        "  c.optionxform=str\n"
        "  c.read_string(open(path,encoding='utf-16').read())\n"
        "  out[path]={s:dict(c[s]) for s in c.sections()}\n"
        "print(json.dumps(out))\n");
    QString out;
    // out holds whatever runProgram captured, and it is printed with the failure.
    const int rc = qvtest::runProgram(qvtest::systemPython(), QStringList{QStringLiteral("-c"), script} + files, &out);
    EXPECT_EQ(rc, 0) << "python could not read " << files.join(u' ').toStdString() << ":\n" << out.toStdString();
    return rc == 0 ? QJsonDocument::fromJson(out.toUtf8()).object() : QJsonObject();
}

}  // namespace

QJsonObject configparserRead(const QString &file)
{
    // A file python read without finding any section also gives an empty object.
    return readFiles({file}).value(file).toObject();
}

QString iniValue(const QJsonObject &ini, const QString &section, const QString &key)
{
    const QJsonValue v = ini.value(section).toObject().value(key);
    // A key that is present but empty gives "", which is distinct from "<missing>".
    return v.isString() ? v.toString() : QStringLiteral("<missing>");
}

QString configparserDisagreements(const QList<Expected> &expected)
{
    QStringList files;
    // Each file is listed once, in the order first seen, so python runs a single time however many
    // expectations share a file.
    for (const Expected &e : expected)
        if (!files.contains(e.file))
            files << e.file;
    const QJsonObject read = readFiles(files);
    // The reading has an entry for every file it was given, even one without sections, so an empty
    // reading means the python run failed.
    if (read.isEmpty())
        return QStringLiteral("python could not read the files");
    QStringList bad;
    for (const Expected &e : expected) {
        const QString got = iniValue(read.value(e.file).toObject(), e.section, e.key);
        if (got != e.value)
            bad << e.section + u'/' + e.key + QStringLiteral(": \"") + got + QStringLiteral("\" != \"") + e.value + u'"';
    }
    return bad.join(u'\n');
}

}  // namespace settings_ini_judge
