#pragma once
// A keys file of our own test values for the older generations' formats, in a
// temporary folder, put in force for one test and withdrawn after it. Real
// older files cannot be read with these keys: the tests write their own files.

#include "core/LegacyKeys.h"
#include "diet/OlderFilesWriter.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

class LegacyTestKeys
{
public:
    // 114 distinct characters, "|" among them.
    static QString Alphabet()
    {
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ÁÉÍÓÚáéíóúÑñÜüÀÈÌÒÙàèìòùç"
                              " .,;:-_|!?()[]{}<>=+*/#$%&@");
    }

    explicit LegacyTestKeys(const QString& leaveOut = QString())
    {
        m_file = m_dir.filePath(QStringLiteral("claves-antiguas.txt"));
        QString text;
        auto add = [&](LegacyKeyId id, const QString& value) {
            if (LegacyKeyName(id) != leaveOut)
                text += LegacyKeyName(id) + u'=' + value + u'\n';
        };
        add(LegacyKeyId::OlderAesKey, QStringLiteral("Test AES key of thirty-two chars"));
        add(LegacyKeyId::LineAlphabet, Alphabet());
        add(LegacyKeyId::EncriptaLocalKey, QStringLiteral("A quiet test sentence of forty one chars."));
        add(LegacyKeyId::EncriptaAsciiSDSKey, QStringLiteral("Another quiet test sentence, this one of fifty-five ch."));
        add(LegacyKeyId::DnaKeyText, QStringLiteral("The key text of the DNA line for tests, 52 chars ok."));
        // The bank keys of the older-bank fixtures (tests/diet/OlderFilesWriter.h).
        add(LegacyKeyId::BankPassphrase, OlderFilesTest::BankPassphrase);
        add(LegacyKeyId::RapidoVmKey, OlderFilesTest::RapidoKey);
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
        file.close();
        SetLegacyKeysFile(m_file);
    }
    ~LegacyTestKeys() { SetLegacyKeysFile(QString()); }
    LegacyTestKeys(const LegacyTestKeys&) = delete;
    LegacyTestKeys& operator=(const LegacyTestKeys&) = delete;

    QString fileName() const { return m_file; }

private:
    QTemporaryDir m_dir;
    QString m_file;
};
