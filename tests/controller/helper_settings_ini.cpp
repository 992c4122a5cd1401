#include "helper_settings_ini.h"

#include "qvtest.h"

#include <QFile>

namespace settings_ini_judge {

QString configparserDisagreements(const QString &listFile)
{
    const QString script = QStringLiteral(
        "import configparser,re,sys\n"
        "bad=[]\n"
        "for line in open(sys.argv[1],encoding='utf-8').read().split('\\n'):\n"
        "  if not line: continue\n"
        "  path,section,key,expected=line.split('\\t')\n"
        "  c=configparser.ConfigParser(interpolation=None,delimiters=('=',))\n"
        "  c.SECTCRE=re.compile(r'\\[(?P<header>[^\\]]+)\\]$')\n"
        "  c.optionxform=str\n"
        "  c.read_string(open(path,encoding='utf-16').read())\n"
        "  got=c.get(section,key,fallback='<missing>')\n"
        "  if got!=expected: bad.append(section+'/'+key+': '+repr(got)+' != '+repr(expected))\n"
        "print('\\n'.join(bad))\n");
    QString out;
    if (qvtest::runProgram(qvtest::systemPython(), {QStringLiteral("-c"), script, listFile}, &out) != 0)
        return QStringLiteral("python failed: ") + out;
    return out.trimmed();
}

QString configparserDisagreements(const QList<Expected> &expected)
{
    const QString listFile = qvtest::scratchDir() + QStringLiteral("/judged_keys.tsv");
    QFile list(listFile);
    if (!list.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + listFile;
    for (const Expected &e : expected)
        list.write((QStringList{e.file, e.section, e.key, e.value}.join(u'\t') + u'\n').toUtf8());
    list.close();
    return configparserDisagreements(listFile);
}

}  // namespace settings_ini_judge
