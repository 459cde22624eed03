#pragma once
// The novelties of the current version shown by the what's-new window: a few
// announcements, each a link to a video, a web article or the quick guide in
// the program folder. Each user's "seen" flags live in the application INI
// file (section "DlgNovedades"), under a key made from the user's name and the
// item's link, so a changed link counts as a new novelty.
//
// Only http and https addresses and the guide file itself are ever opened:
// the addresses are installation settings, and an item whose address is
// missing or of another kind is not listed.

#include <QList>
#include <QString>

namespace ini {
class IniFile;
}
class ShellContext;

struct tNovedad
{
    QString Revision;
    QString Texto;
    QString Link;
    bool YaVisto = false;
    QString IniLabel;
};

// Where the items lead: three web addresses and the quick guide's path.
struct NewsSources
{
    QString video;    // "NovedadVideo" of section "Instalacion"
    QString receta;   // "NovedadReceta"
    QString busqueda; // "NovedadBusqueda"
    QString guidePath;

    static NewsSources Read(const ini::IniFile& appIni, const QString& programFolder);
};

// "H" and the ten-digit unsigned TextHash of the user's name joined with the link.
QString NovedadIniLabel(const QString& userName, const QString& link);
// An http or https address with a host.
bool IsWebAddress(const QString& link);

class NewsList
{
public:
    // `LlenarListaDeNovedades`: the listed items with the user's flags.
    void Llenar(const NewsSources& sources, const QString& userName, const ini::IniFile& appIni);
    // Writes the item's flag (after it was opened).
    void MarcarVisto(int index, ini::IniFile& appIni);
    // "Marcar todo como visto".
    void MarcarTodo(ini::IniFile& appIni);
    // Whether an item's link may be opened: a web address, or the guide file
    // named by the sources when it exists.
    bool MayOpen(int index) const;

    QList<tNovedad> ArrayNovedades;
    // Set by a filling that meets an unseen item; nothing clears it in the run.
    bool HayNovedadesSinVer = false;

private:
    QString m_guidePath;
};
