#include "shell/NewsList.h"

#include "core/TextChecksums.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString Section = QStringLiteral("DlgNovedades");
} // namespace

NewsSources NewsSources::Read(const ini::IniFile& appIni, const QString& programFolder)
{
    const QString section = QString::fromUtf16(settings::SectionInstalacion);
    NewsSources s;
    s.video = appIni.ReadString(section, QStringLiteral("NovedadVideo"), {}).trimmed();
    s.receta = appIni.ReadString(section, QStringLiteral("NovedadReceta"), {}).trimmed();
    s.busqueda = appIni.ReadString(section, QStringLiteral("NovedadBusqueda"), {}).trimmed();
    s.guidePath = QDir(programFolder).filePath(QStringLiteral("Orvane11 - Guia Rápida.pdf"));
    return s;
}

QString NovedadIniLabel(const QString& userName, const QString& link)
{
    return QStringLiteral("H%1").arg(quint32(TextHash(userName + link)), 10, 10, QChar(u'0'));
}

bool IsWebAddress(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
           && !url.host().isEmpty();
}

void NewsList::Llenar(const NewsSources& sources, const QString& userName, const ini::IniFile& appIni)
{
    ArrayNovedades.clear();
    m_guidePath = sources.guidePath;
    struct Row
    {
        const char* revision;
        const char* texto;
        QString link;
        bool web;
    };
    const Row rows[] = {
        {"2315", "Video: Nuevo formato de menu VERTICAL", sources.video, true},
        {"2315", "Página Web: Nueva opción receta alternativa", sources.receta, true},
        {"2315", "Página Web: Nueva función de búsqueda", sources.busqueda, true},
        {"", "Fichero PDF: Guia Rápida de Inicio", sources.guidePath, false},
    };
    for (const Row& row : rows) {
        const bool listed = row.web ? IsWebAddress(row.link) : (!row.link.isEmpty() && QFileInfo(row.link).isFile());
        if (!listed)
            continue;
        tNovedad item;
        item.Revision = QString::fromUtf8(row.revision);
        item.Texto = QString::fromUtf8(row.texto);
        item.Link = row.link;
        item.IniLabel = NovedadIniLabel(userName, row.link);
        item.YaVisto = appIni.ReadBool(Section, item.IniLabel, false);
        if (!item.YaVisto)
            HayNovedadesSinVer = true;
        ArrayNovedades.append(item);
    }
}

void NewsList::MarcarVisto(int index, ini::IniFile& appIni)
{
    if (index < 0 || index >= ArrayNovedades.size())
        return;
    appIni.WriteBool(Section, ArrayNovedades[index].IniLabel, true);
    ArrayNovedades[index].YaVisto = true;
}

void NewsList::MarcarTodo(ini::IniFile& appIni)
{
    for (int i = 0; i < ArrayNovedades.size(); ++i)
        MarcarVisto(i, appIni);
}

bool NewsList::MayOpen(int index) const
{
    if (index < 0 || index >= ArrayNovedades.size())
        return false;
    const QString& link = ArrayNovedades[index].Link;
    if (IsWebAddress(link))
        return true;
    return !m_guidePath.isEmpty() && QFileInfo(link).canonicalFilePath() == QFileInfo(m_guidePath).canonicalFilePath()
           && QFileInfo(link).isFile();
}
