/*
 * Holds a diet report style as a struct and moves it between a tagged text, a file on disk, the
 * editing dialog's buttons and the report run. One key table drives writing, reading, listing and
 * lookup by key, so those four stay in step when a row changes. Loading starts from the defaults
 * and overwrites what the text supplies, which is why a missing file, an empty one or a partial
 * one still yields a complete style. The last step turns the stored numbers into colours for
 * drawing.
 */
#include "reports/ReportStyles.h"

#include "core/RecordText.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace dietreport {

namespace {

// The nineteen keys in the table's order with their place in the struct.
struct Clave
{
    const char* nombre;
    // In a row exactly one of the two member pointers is set. The loops test one and then
    // dereference the other unchecked, so a row with both null would crash.
    int EstiloDieta::*valor;
    QString EstiloDieta::*texto;
};

const Clave kClaves[] = {
    {"BtnCFP", &EstiloDieta::cfp, nullptr}, {"BtnCTP", &EstiloDieta::ctp, nullptr}, {"BtnAP", &EstiloDieta::ap, nullptr},
    {"BtnTTP", &EstiloDieta::ttp, nullptr}, {"BtnCFT", &EstiloDieta::cft, nullptr}, {"BtnCTT", &EstiloDieta::ctt, nullptr},
    {"BtnAT", &EstiloDieta::at, nullptr},   {"BtnTTT", &EstiloDieta::ttt, nullptr}, {"BtnFuentes", nullptr, &EstiloDieta::fuentes},
    {"BtnCFS", &EstiloDieta::cfs, nullptr}, {"BtnCTS", &EstiloDieta::cts, nullptr}, {"BtnTTS", &EstiloDieta::tts, nullptr},
    {"BtnCTN", &EstiloDieta::ctn, nullptr}, {"BtnTTN", &EstiloDieta::ttn, nullptr}, {"BtnCTM", &EstiloDieta::ctm, nullptr},
    {"BtnTTM", &EstiloDieta::ttm, nullptr}, {"BtnCTD", &EstiloDieta::ctd, nullptr}, {"BtnTTD", &EstiloDieta::ttd, nullptr},
    {"BtnFuentes2", nullptr, &EstiloDieta::fuentes2},
};

// The lowest byte is red and the highest is blue: 0x0080FF gives red 255, green 128, blue 0, an
// orange.
QColor Color(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

} // namespace

EstiloDieta EstiloDieta::Defaults(const QString& fuenteDialogo)
{
    EstiloDieta e;
    e.fuentes = e.fuentes2 = fuenteDialogo;
    return e;
}

QString TextoEstilo(const EstiloDieta& estilo)
{
    QString reg;
    for (const Clave& k : kClaves)
        SetRegStr(reg, QString::fromLatin1(k.nombre), k.valor ? QString::number(estilo.*k.valor) : estilo.*k.texto);
    return reg;
}

EstiloDieta LeerEstilo(const QString& texto, const QString& fuenteDialogo)
{
    // The bar is part of the match, so only text at the start of a key is renamed, provided a bar
    // precedes it.
    const QString text = QString(texto).replace(QStringLiteral("|Cbo"), QStringLiteral("|Btn"));
    EstiloDieta e = EstiloDieta::Defaults(fuenteDialogo);
    for (const Clave& k : kClaves) {
        const QString name = QString::fromLatin1(k.nombre);
        // The current member, already holding its default, is passed as the fallback.
        if (k.valor)
            e.*k.valor = GetRegInt(text, name, e.*k.valor);
        else
            e.*k.texto = GetRegStr(text, name, e.*k.texto);
    }
    return e;
}

EstiloDieta CargarEstiloDieta(const QString& file, const QString& fuenteDialogo)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return EstiloDieta::Defaults(fuenteDialogo);
    return LeerEstilo(AnsiToUnicode(f.readAll()), fuenteDialogo);
}

bool GuardarEstiloDieta(const QString& file, const EstiloDieta& estilo)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    const QByteArray bytes = UnicodeToAnsi(TextoEstilo(estilo));
    // Opening truncates the old style first, so a failed write does not leave the previous
    // contents in place. A short write also counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool NombreDeEstiloValido(const QString& nombre)
{
    return !nombre.isEmpty() && !nombre.contains(u'/') && !nombre.contains(u'\\') && !nombre.startsWith(u'.');
}

QString EstiloAlCargar(const QString& folder, const QString& nombreIni)
{
    const QDir dir(folder);
    // A file that does not exist has size 0, so one test covers both missing and empty. The name
    // is checked first so that no path outside the folder is probed.
    if (NombreDeEstiloValido(nombreIni) && QFileInfo(dir.filePath(nombreIni + QStringLiteral(".QBE"))).size() > 0)
        return nombreIni;
    // Unsorted listing means the fallback is whichever non-empty file the system returns first,
    // not the alphabetical first.
    for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.QBE")}, QDir::Files, QDir::NoSort))
        if (file.size() > 0)
            return file.completeBaseName();
    return {};
}

QStringList ClavesEstilo()
{
    QStringList out;
    for (const Clave& k : kClaves)
        out << QString::fromLatin1(k.nombre);
    return out;
}

// The pointer leads into the caller's struct: writing through it edits the style, and it must not
// outlive that struct.
int* ValorEstilo(EstiloDieta& estilo, const QString& clave)
{
    for (const Clave& k : kClaves)
        if (k.valor && clave == QLatin1String(k.nombre))
            return &(estilo.*k.valor);
    return nullptr;
}

QString* FuenteEstilo(EstiloDieta& estilo, const QString& clave)
{
    for (const Clave& k : kClaves)
        if (k.texto && clave == QLatin1String(k.nombre))
            return &(estilo.*k.texto);
    return nullptr;
}

QStringList TamanosDe(const QString& boton)
{
    // The padding guarantees a sixth character. "BtnTTS" selects on 'S', while the five-letter
    // "BtnAP" reads an 'X' and falls to the full list.
    const QString name = boton + QStringLiteral("XXXXXXXX");
    switch (name.at(5).unicode()) {
    case 'S': return QStringLiteral("8|9|10|11|12|13|14|15|16|18|20").split(u'|');
    case 'N': return QStringLiteral("8|9|10|11|12").split(u'|');
    case 'M': return QStringLiteral("8|9|10").split(u'|');
    case 'D': return QStringLiteral("14|16|18|20|22|24|26").split(u'|');
    default: return QStringLiteral("8|9|10|11|12|13|14|15|16|18|20|22|24|26|28|30|32|36|40|44|48|52").split(u'|');
    }
}

EstiloInforme AEstiloInforme(const EstiloDieta& e)
{
    EstiloInforme out;
    // An empty font name leaves the font that the report style already starts with.
    if (!e.fuentes.isEmpty())
        out.fuentes = e.fuentes;
    if (!e.fuentes2.isEmpty())
        out.fuentes2 = e.fuentes2;
    out.cfp = Color(e.cfp);
    out.ctp = Color(e.ctp);
    out.ap = e.ap;
    out.ttp = e.ttp;
    out.cft = Color(e.cft);
    out.ctt = Color(e.ctt);
    out.at = e.at;
    out.ttt = e.ttt;
    out.cfs = Color(e.cfs);
    out.cts = Color(e.cts);
    out.tts = e.tts;
    out.ctn = Color(e.ctn);
    out.ttn = e.ttn;
    out.ctm = Color(e.ctm);
    out.ttm = e.ttm;
    out.ctd = Color(e.ctd);
    out.ttd = e.ttd;
    return out;
}

} // namespace dietreport
