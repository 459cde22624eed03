#include "uikit/StyleFiles.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/TextRoutines.h"
#include "platform/text/AnsiCodec.h"

namespace {
const QString kFolder = QStringLiteral("Recursos\\");
const QString kCrLf = QStringLiteral("\r\n");

StyleFileOperations* g_operations = nullptr;

// Style files kept nowhere: nothing is listed and writing says why it fails.
class NoStyleFiles : public StyleFileOperations
{
public:
    QString hacerDir(const QString&, bool) override { return {}; }
    bool fileExists(const QString&, bool) override { return false; }
    bool cargaFichero(const QString&, QByteArray&) override { return false; }
    void grabaFicheroBytes(const QString& path, const QByteArray&) override
    {
        throw AppError(QStringLiteral("Style files are not available (no data-folder file operations): ") + path);
    }
    void registrarFicheroParaSincro(const QString&) override {}
};

} // namespace

void SetStyleFileOperations(StyleFileOperations* operations)
{
    g_operations = operations;
}

StyleFileOperations& StyleFileOperationsOfTheRun()
{
    static NoStyleFiles none;
    return g_operations ? *g_operations : none;
}

QString StyleFiles::Path(const QString& name) const
{
    return kFolder + name + u'.' + m_extension;
}

QString StyleFiles::ObtenerLista() const
{
    QString list = m_files.hacerDir(kFolder + QStringLiteral("*.") + m_extension, true);
    list = ReplaceAllText(list, u'.' + m_extension + u'|', QStringLiteral("|"));
    return ReplaceAll(list, QStringLiteral("||"), QStringLiteral("|"));
}

QString StyleFiles::ObtenerListaConCR() const
{
    const QStringList names = ObtenerLista().split(u'|', Qt::SkipEmptyParts);
    QString lines;
    for (const QString& name : names)
        lines += name + kCrLf;
    return lines;
}

QString StyleFiles::CargarEnString(const QString& name) const
{
    const QString path = Path(name);
    if (!m_files.fileExists(path, false))
        return {};
    QByteArray bytes;
    if (!m_files.cargaFichero(path, bytes))
        return {};
    return AnsiToUnicode(bytes);
}

bool StyleFiles::Existe(const QString& name, bool excluir0Bytes) const
{
    return m_files.fileExists(Path(name), excluir0Bytes);
}

void StyleFiles::Guardar(const QString& name, const QString& content)
{
    const QString path = Path(name);
    m_files.grabaFicheroBytes(path, UnicodeToAnsi(content));
    if (!name.isEmpty())
        m_files.registrarFicheroParaSincro(path);
}

void StyleFiles::Borrar(const QString& name)
{
    const QString path = Path(name);
    m_files.grabaFicheroBytes(path, QByteArray());
    if (!name.isEmpty())
        m_files.registrarFicheroParaSincro(path);
}

QString StyleFiles::NombreDeFichero(const QString& typed)
{
    return CleanFileName(typed.trimmed(), QChar(0));
}
