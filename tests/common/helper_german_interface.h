// A German interface for as long as it lives: a language folder of its own
// under the scratch folder, holding an empty native language file and a
// German one with the texts given, handed to the localizer. Switch turns the
// interface German; at its end it is back in the native language.

#pragma once

#include "qvlocalizer.h"
#include "qvtest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace qvtest {

class TGermanInterface {
public:
    // folder: the language folder's name in the scratch folder; lngText: the
    // German file ("[ResourceStrings]\n_QVName=Text\n").
    TGermanInterface(const QString &folder, const QByteArray &lngText)
    {
        const QString path = scratchDir() + u'/' + folder;
        QDir().mkpath(path);
        QFile(path + QStringLiteral("/quorvane.ntv.lng")).open(QIODevice::WriteOnly);
        QFile german(path + QStringLiteral("/quorvane.deu.lng"));
        if (german.open(QIODevice::WriteOnly))
            german.write(lngText);
        german.close();
        qvlocalizer::Localizer().Init(path, QStringLiteral("quorvane"));
    }
    ~TGermanInterface() { qvlocalizer::Localizer().SwitchToLocale(qvlocalizer::NativeLocale); }
    TGermanInterface(const TGermanInterface &) = delete;
    TGermanInterface &operator=(const TGermanInterface &) = delete;

    // False when the localizer did not take the German file.
    bool Switch() const { return qvlocalizer::Localizer().SwitchToLocale(1031); }
};

}  // namespace qvtest
