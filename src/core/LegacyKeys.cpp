#include "core/LegacyKeys.h"

#include "platform/text/AnsiCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct KeysFileState
{
    QMutex mutex;
    QString fileName;
};

KeysFileState& State()
{
    static KeysFileState state;
    return state;
}

// Reads the keys file, making it owner-only first; false with the reason in
// why when it cannot be used.
bool ReadKeysFile(const QString& fileName, QByteArray& content, QString& why)
{
    if (fileName.isEmpty()) {
        why = QStringLiteral("no hay fichero de claves de versiones anteriores en la configuración "
                             "(Instalacion, FicheroClavesAntiguas)");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("no se puede leer el fichero de claves \"%1\"").arg(fileName);
        return false;
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser;
    if ((file.permissions() & ~ownerOnly) != 0
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        why = QStringLiteral("el fichero de claves \"%1\" no es solo de su propietario").arg(fileName);
        return false;
    }
    content = file.readAll();
    return true;
}

} // namespace

QString LegacyKeyName(LegacyKeyId id)
{
    switch (id) {
    case LegacyKeyId::OlderAesKey: return QStringLiteral("ClaveAes");
    case LegacyKeyId::LineAlphabet: return QStringLiteral("AlfabetoLineas");
    case LegacyKeyId::EncriptaLocalKey: return QStringLiteral("FraseEncriptaLocal");
    case LegacyKeyId::EncriptaAsciiSDSKey: return QStringLiteral("FraseEncriptaAsciiSDS");
    case LegacyKeyId::DnaKeyText: return QStringLiteral("ClaveDNA");
    case LegacyKeyId::StoredTextKey: return QStringLiteral("ClaveTextoGuardado");
    case LegacyKeyId::ScrambleStrKey: return QStringLiteral("ClaveScrambleStr");
    case LegacyKeyId::BankPassphrase: return QStringLiteral("ClaveBancos");
    case LegacyKeyId::RapidoVmKey: return QStringLiteral("ClaveEncriptaRapidoVM");
    case LegacyKeyId::Vm8dKey: return QStringLiteral("ClaveVM8D");
    }
    return {};
}

void SetLegacyKeysFile(const QString& fileName)
{
    KeysFileState& state = State();
    QMutexLocker lock(&state.mutex);
    state.fileName = fileName;
}

QString LegacyKeysFile()
{
    KeysFileState& state = State();
    QMutexLocker lock(&state.mutex);
    return state.fileName;
}

namespace {

bool FindKey(LegacyKeyId id, QString& value, QString& why)
{
    QByteArray content;
    if (!ReadKeysFile(LegacyKeysFile(), content, why))
        return false;
    const QByteArray name = LegacyKeyName(id).toUtf8();
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed() != name)
            continue;
        value = QString::fromUtf8(line.mid(eq + 1));
        if (!value.isEmpty())
            return true;
    }
    why = QStringLiteral("falta la clave \"%1\" en el fichero de claves \"%2\"").arg(LegacyKeyName(id), LegacyKeysFile());
    return false;
}

} // namespace

QString RequireLegacyKeyText(LegacyKeyId id)
{
    QString value;
    QString why;
    if (!FindKey(id, value, why))
        throw LegacyKeyMissing(QStringLiteral("E100LGK: Los ficheros de versiones anteriores no se pueden leer: %1.").arg(why));
    return value;
}

QByteArray RequireLegacyKeyBytes(LegacyKeyId id)
{
    return UnicodeToAnsi(RequireLegacyKeyText(id));
}

bool HasLegacyKey(LegacyKeyId id)
{
    QString value;
    QString why;
    return FindKey(id, value, why);
}
