/*
 * Turns an old text file into the window's diet and back. CargarGuardarDietaNoABS picks the
 * direction. Loading runs through openOldFile (integrity, then body), KeyLines (lines to a lookup)
 * and DietFile::readDietValues, then settles the bank with mappedBank or askForBank, connects it
 * and moves the values into vm.Dieta and vm.CCA. Saving has fileBytes build the complete content
 * before save touches the disk. Both directions must agree on the markers, the escape, the two
 * keys and how the check value is computed. Failures leave as AppError, so the steps after a
 * failing one do not run.
 */
#include "diet/DietFileVM8D.h"

#include "diet/UnitVelmora_Q11.h"

#include "core/AesText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LegacyKeys.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Stands for a line break inside a value, since a real CR LF would end the line: a two-line text
// "a", "b" is written as "a<13><10>b".
const QString EscapedCRLF = QStringLiteral("<13><10>");
const QString Cipher = QStringLiteral("\u00C6"); // "Æ": an enciphered value follows
const QByteArray ChecksumMarker = QByteArrayLiteral("CheckSum2=");
const QByteArray BodyMarker = QByteArrayLiteral("[DataER]\r\n");
const QString FormatScrambled = QStringLiteral("VM8D2");
const QString FormatPlain = QStringLiteral("VM8D");
const QString ImportTitle = QStringLiteral("Importación de Dieta");
// The number after "Propietario=", which reading ignores.
const QString Owner = QStringLiteral("00000000");

QString tr(const OldDietPorts& ports, const QString& s)
{
    return ports.tra ? ports.tra(s) : s;
}

void progress(const OldDietPorts& ports, const QString& text)
{
    if (ports.progress)
        ports.progress(text);
}

int ask(const OldDietPorts& ports, const QString& text, const QString& buttons)
{
    if (ports.ask)
        return ports.ask(ImportTitle, text, buttons);
    return CallMessageDlgChoice(ImportTitle, text, buttons, 1, true);
}

// Hides the progress panel however the operation ends.
struct ProgressGuard
{
    // Held by reference, so the ports must outlive the guard. The destructor calls the progress
    // port, which therefore must not throw.
    const OldDietPorts& ports;
    ~ProgressGuard() { progress(ports, QString()); }
};

[[noreturn]] void invalidChecksum()
{
    throw AppError(QStringLiteral("E9099ma: Invalid Checksum."));
}

QString numberText(double v)
{
    return FloatToGeneralText(v, u'.');
}

QString boolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// Expects a value that starts with Cipher: the prefix is cut off without a test, so callers check
// for it first.
QString decipher(const QString& value, const QByteArray& key)
{
    return AnsiToUnicode(DecryptStrAES(value.mid(Cipher.size()), key));
}

// ---------------------------------------------------------------- reading

struct OldFile
{
    QString body;        // the name=value lines
    bool fitness = false;
};

// Checks the integrity line and gives the body of the file's bytes.
OldFile openOldFile(const QByteArray& bytes, const QString& ruta)
{
    // The first marker splits the file: the bytes before it are what was checked, the text after
    // it is the stored check value, trimmed of line ends.
    const qsizetype at = bytes.indexOf(ChecksumMarker);
    if (at < 0)
        throw AppError(QStringLiteral("E9090: CheckSum not found in \"") + ruta.toUpper() + QStringLiteral("\"."));
    const QByteArray checked = bytes.left(at);
    const QString stored = AnsiToUnicode(bytes.mid(at + ChecksumMarker.size())).trimmed();
    if (!stored.startsWith(Cipher))
        throw AppError(QStringLiteral("E9096: Checksum with no prefix."));
    const QByteArray formatKey = RequireLegacyKeyBytes(LegacyKeyId::Vm8dKey);
    QString expected;
    try {
        expected = decipher(stored, formatKey);
    } catch (const AppError&) {
        invalidChecksum(); // a damaged check value deciphers to nothing
    }
    // The check value is computed over the decoded text, not the raw bytes, and compared as
    // decimal text. fileBytes does the same; changing one side alone makes written files
    // unreadable.
    const QString text = AnsiToUnicode(checked);
    if (expected != QString::number(StrChecksum(text)))
        invalidChecksum();

    // The header is interpreted once the check value has matched. The lookup covers the still
    // scrambled body too, but the header lines come earlier and the first occurrence of a key
    // wins.
    const Vm8d::KeyLines header(text);
    const QString formato = header.find(QStringLiteral("Formato")).value_or(QString());
    OldFile file;
    if (formato == FormatScrambled) {
        // Files were written with "EsDF" while "EsFitness" was read: either says it.
        const std::optional<QString> fitness = header.find(QStringLiteral("EsFitness"));
        // A present "EsFitness" decides even when it says "False"; "EsDF" counts when the other is
        // missing. With neither, or with any text but "True", the diet is not a fitness one.
        file.fitness = fitness.value_or(header.find(QStringLiteral("EsDF")).value_or(QString())) == QLatin1String("True");
        const qsizetype start = checked.indexOf(BodyMarker);
        // Mode 1 undoes the mode 0 used by fileBytes. The slice runs up to the check line, so the
        // "[Final]" line, written in plain text, passes through the scrambler as well. Without the
        // marker the body stays empty.
        if (start >= 0)
            file.body = AnsiToUnicode(ScrambleStr(checked.mid(start + BodyMarker.size()), 1,
                                                  RequireLegacyKeyBytes(LegacyKeyId::ScrambleStrKey)));
    } else if (formato == FormatPlain) {
        file.body = text;
    } else {
        throw AppError(QStringLiteral("El formato no es válido.\r\n") + formato + u':' + FormatPlain);
    }
    return file;
}

// The bank of the banks folder the older bank maps to; empty when none is
// found there.
QString mappedBank(const TVM_Q11& vm, const OldDietPorts& ports, const QString& olderBank)
{
    // An empty result sends load to askForBank, so a diet that names no usable bank ends in a
    // question to the user.
    if (olderBank.isEmpty())
        return {};
    if (ports.ini) {
        const QString sustituto = ports.ini->ReadString(QLatin1String(Vm8d::IniSection),
                                                        QLatin1String(Vm8d::SubstituteKeyPrefix) + olderBank, QString());
        if (!sustituto.isEmpty()) {
            // A recorded substitute counts while its file exists; if it has gone, the search goes
            // on with the bank of the same name.
            const QString path = FileInFolderAnyCase(vm.DirBancos, sustituto);
            if (!path.isEmpty() && QFileInfo(path).isFile())
                return path;
        }
    }
    // Just the last extension is replaced: "Menu.2.xyz" is looked for as "Menu.2.VM11B".
    const QString path = FileInFolderAnyCase(vm.DirBancos, QFileInfo(olderBank).completeBaseName() + QStringLiteral(".VM11B"));
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Asks for a bank when the older one has no counterpart; offers to record
// the choice as its substitute.
QString askForBank(const TVM_Q11& vm, const OldDietPorts& ports, const QString& olderBank)
{
    const QString viejo = olderBank.toUpper();
    const QString texto =
        QStringLiteral("La dieta de Orvane8 que está intentando abrir necesita de un banco de referencia para ser "
                       "reconvertido. El banco original fué el \"")
        + viejo + QStringLiteral("\" y no se encontró la importación del mismo a Orvane11. ") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("¿Que desea hacer ahora?");
    const QString botones =
        QStringLiteral("Cancelar=Cancela el proceso de conversión de la dieta para que pueda proceder a la importación "
                       "del banco \"")
        + viejo + QStringLiteral("\" al formato de orvane 11 para facilitar la ")
        + QStringLiteral("conversión de las dietas de Orvane8")
        + QStringLiteral("|Selecciona=Se muestra una lista de bancos existentes para que elija el que quiere usar ")
        + QStringLiteral("con esta dieta (SI EL CONTENIDO NO COINCIDE NO SE PODRÁN MOSTRAR LAS RECETAS)");
    // Buttons count from 1, so 2 is "Selecciona". "Cancelar" (1) and a closed dialog (0) both end
    // the load here, before the window's diet is touched.
    if (ask(ports, texto, botones) != 2)
        throw AppError(QStringLiteral("L11176: La operación fué cancelada por el usuario."));
    // Without a chooser port the choice is empty and ends in the L11180 error below, as when the
    // user picks nothing.
    const QString elegido = ports.chooseBank ? ports.chooseBank() : QString();
    // Only a bank of the banks folder is connected.
    const QString path = elegido.isEmpty() ? QString() : FileInFolderAnyCase(vm.DirBancos, QFileInfo(elegido).fileName());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw AppError(QStringLiteral("L11180: No se pudo determinar el banco."));
    const QString nombre = QFileInfo(path).fileName();
    // The older name is part of the INI key, so nothing can be recorded without one. The bare file
    // name is stored because mappedBank looks it up in the banks folder.
    if (ports.ini && !olderBank.isEmpty()) {
        const QString pregunta = QStringLiteral("¿Desea que al abrir otras dietas de Orvane8 asociadas al banco \"") + viejo
                                 + QStringLiteral("\" estas se relacionen automaticamente al banco \"") + nombre.toUpper()
                                 + QStringLiteral("\"?");
        if (ask(ports, pregunta, QStringLiteral("Sí|No")) == 1)
            ports.ini->WriteString(QLatin1String(Vm8d::IniSection), QLatin1String(Vm8d::SubstituteKeyPrefix) + olderBank,
                                   nombre);
    }
    return path;
}

void load(DietDocument& doc, DietFileContext& ctx, const OldDietPorts& ports, const QString& fp)
{
    const QString ruta = DietFile::absolutePath(ctx.programFolder, fp);
    QFile file(ruta);
    if (!QFileInfo(ruta).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E9326UFMA: File not found or empty. \"") + ruta + u'"');
    const QByteArray bytes = file.readAll();
    file.close();

    const OldFile old = openOldFile(bytes, ruta);
    progress(ports, tr(ports, QStringLiteral("Cargando Dieta...")) + CRLF + tr(ports, QStringLiteral("Inicio")));

    const Vm8d::KeyLines lines(old.body);
    std::optional<QByteArray> formatKey;
    // Gives readDietValues one value at a time, ready to use. The format key is fetched at the
    // first enciphered value and kept for later ones.
    const DietFile::KeyLookup find = [&](const QString& key) -> std::optional<QString> {
        std::optional<QString> value = lines.find(key);
        if (!value)
            return value;
        // Escapes are undone before deciphering, mirroring the writer, which enciphers first and
        // escapes afterwards. Line breaks within an enciphered text therefore need no escape.
        value->replace(EscapedCRLF, CRLF);
        if (value->startsWith(Cipher)) {
            if (!formatKey)
                formatKey = RequireLegacyKeyBytes(LegacyKeyId::Vm8dKey);
            *value = decipher(*value, *formatKey);
        }
        return value;
    };
    // The values go into a separate object, so an error while reading or while settling the bank
    // leaves the open diet as it was. The size passed is the number of distinct keys.
    DietFile::DietValues values = DietFile::readDietValues(find, lines.size(), ruta);

    // The older file names its bank with a path of its own machine: only the
    // name is kept, and the bank is looked for in the banks folder alone.
    QString olderBank = values.diet.DataBank.Fichero;
    // Both separators are handled: "C:\Bancos\Base.xyz" becomes "Base.xyz". Without a separator
    // lastIndexOf gives -1 and the whole name is kept.
    olderBank.replace(u'\\', u'/');
    olderBank = olderBank.mid(olderBank.lastIndexOf(u'/') + 1);
    if (!IsPlainFileName(olderBank))
        olderBank.clear();
    TVM_Q11& vm = ctx.vm;
    QString banco = mappedBank(vm, ports, olderBank);
    if (banco.isEmpty())
        banco = askForBank(vm, ports, olderBank);
    // Connected before the diet is replaced: if this throws, vm.Dieta still holds the previous
    // diet.
    ctx.connectBank(banco);
    // From here the diet names the bank really connected, with that file's age, instead of the
    // older bank it was saved with.
    values.diet.DataBank.Fichero = QFileInfo(banco).fileName();
    values.diet.DataBank.FileAge = DietFile::FileAge(banco);

    // Everything was read: the window's diet is replaced.
    vm.Dieta = std::move(values.diet);
    vm.CCA = std::move(values.cca);
    doc.EsDietaFitness = old.fitness;
    doc.NombrePaciente = values.patientName;
    // No diet type is behind this diet, so none must appear as the one last loaded.
    doc.UltimoTipoCargado.clear();
    doc.ModoReadOnly = false;
    doc.saveEnabled = false;
}

// Writes through QSaveFile, which replaces the target at commit: a failed write leaves an existing
// file intact, and saveEnabled is cleared after success alone.
void save(DietDocument& doc, DietFileContext& ctx, const OldDietPorts& ports, const QString& fp, int semana)
{
    progress(ports, tr(ports, QStringLiteral("Guardando Dieta...")) + CRLF + tr(ports, QStringLiteral("Inicio")));
    const QByteArray bytes = Vm8d::fileBytes(doc, ctx, semana);
    progress(ports, tr(ports, QStringLiteral("Grabando... ")));
    const QString ruta = DietFile::absolutePath(ctx.programFolder, fp);
    QSaveFile file(ruta);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("E1726UVMS: File Not Created. ") + ruta);
    doc.saveEnabled = false;
}

} // namespace

void CargarGuardarDietaNoABS(DietDocument& doc, DietFileContext& ctx, const OldDietPorts& ports, const QString& fp,
                             TCGDietaAccion ac, int Semana)
{
    // Declared before the switch so that the panel is also hidden when load or save throws.
    const ProgressGuard hide{ports};
    switch (ac) {
    case cgCargar:
        doc.EnElCloseQuerySePulsoNoGuardar = false;
        load(doc, ctx, ports, fp);
        // The finish of a load: the premises' nutrient definitions. The grid
        // is made again by the diet file that the caller saves and loads.
        if (ctx.vm.estaAbierta())
            ctx.vm.CcaRefresh();
        // Set after load has returned, so a failed load keeps the previous file name. The path is
        // stored as given, not in the absolute form used for reading.
        doc.FullFilePath = fp;
        return;
    case cgGuardar:
        doc.EnElCloseQuerySePulsoNoGuardar = false;
        save(doc, ctx, ports, fp, Semana);
        return;
    case cgNueva:
    case cgCargarFormato:
    case cgGuardarComoFormato:
        CargarGuardarDietaABS(doc, ctx, fp, ac, Semana);
        return;
    }
}

namespace Vm8d {

// Example: "A=1", "B=2" and "C=3" joined by CR LF, with none at the end, give B = "2" and C = "".
// A is missing because no CR LF precedes it.
KeyLines::KeyLines(const QString& text)
{
    // Every line after a CR LF; the first one wins; a line with no CR LF
    // after it gives an empty value.
    const QStringList parts = text.split(CRLF);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& line = parts[i];
        // The first "=" separates key and value, so a value may contain further ones.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        if (m_values.contains(key))
            continue;
        m_values.insert(key, i + 1 < parts.size() ? line.mid(eq + 1) : QString());
    }
}

std::optional<QString> KeyLines::find(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

// Both keys are requested first, so a missing one stops the work before any text is built.
QByteArray fileBytes(const DietDocument& doc, const DietFileContext& ctx, int semana)
{
    const TVM_Q11& vm = ctx.vm;
    const TDieta_Q11& d = vm.Dieta;
    const QByteArray formatKey = RequireLegacyKeyBytes(LegacyKeyId::Vm8dKey);
    const QByteArray scrambleKey = RequireLegacyKeyBytes(LegacyKeyId::ScrambleStrKey);
    const DietFile::DayRange dias = DietFile::weekDays(d.GetNumDias(), semana);
    TDateTime inicio = d.FechaInicio;
    // Week 3 of a diet starting on day 45000 is dated 45014, two weeks later; a diet without a
    // start date counts from today. For the whole diet (0) the date is written unchanged, even
    // when it is 0.
    if (semana > 0)
        inicio = (d.FechaInicio != 0 ? d.FechaInicio : ctx.hoy()) + DietFile::DaysPerWeek * (semana - 1);

    QString body;
    const auto seccion = [&](const char* name) { body += CRLF + QLatin1String(name) + CRLF; };
    const auto ponTexto = [&](const QString& key, QString value) {
        body += key + u'=' + value.replace(CRLF, EscapedCRLF) + CRLF;
    };
    // Numbers use a point as decimal separator whatever the system's settings, so files can move
    // between computers.
    const auto ponNumero = [&](const QString& key, double v) { body += key + u'=' + numberText(v) + CRLF; };

    seccion("[Dieta]");
    ponNumero(QStringLiteral("FechaInicio"), inicio);
    ponTexto(QStringLiteral("NombrePaciente"), Cipher + EncryptStrAES(UnicodeToAnsi(doc.NombrePaciente), formatKey));
    ponTexto(QStringLiteral("Hombre"), boolText(d.Hombre));
    ponNumero(QStringLiteral("Edad"), d.Edad);
    ponTexto(QStringLiteral("Gestacion"), boolText(d.Gestacion));
    ponTexto(QStringLiteral("Lactancia"), boolText(d.Lactancia));
    ponNumero(QStringLiteral("Peso"), d.Peso);
    ponNumero(QStringLiteral("Altura"), d.Altura);
    // Works on a copy: "a,b" is written as "a|b" while the open diet keeps its commas.
    ponTexto(QStringLiteral("Familia"), QString(d.Familia).replace(u',', u'|'));
    ponTexto(QStringLiteral("Exclusiones"), d.Exclusiones);
    ponTexto(QStringLiteral("ComidasTextos"), d.ComidasTextos);
    // The bank written is the one connected now, not the name held in d.DataBank. With no bank the
    // age is -1.
    const QString banco = DietFile::fileName(vm.BancoActual);
    ponTexto(QStringLiteral("DataBank.Fichero"), banco);
    ponNumero(QStringLiteral("DataBank.FileAge"),
              banco.isEmpty() ? -1 : DietFile::FileAge(QDir(vm.DirBancos).filePath(banco)));
    seccion("[Cca]");
    ponNumero(QStringLiteral("CcaCount"), double(vm.CCA.size()));
    ponNumero(QStringLiteral("FechaDeCierre"), d.FechaDeCierre);
    for (size_t i = 0; i < vm.CCA.size(); ++i)
        ponTexto(QStringLiteral("Cca%1").arg(i), DietFile::premiseText(vm.CCA[i]));
    seccion("[Comidas]");
    ponNumero(QStringLiteral("ComidasCount"), double(d.Comidas.size()));
    for (size_t i = 0; i < d.Comidas.size(); ++i)
        ponNumero(QStringLiteral("Comida%1").arg(i), int(d.Comidas[i]));
    seccion("[Platos]");
    // Counts the days of the chosen range, not of the whole diet, to match the plates below.
    ponNumero(QStringLiteral("DiasCount"), dias.count);
    for (int k = 0; k < dias.count; ++k) {
        // Days are renumbered from 0 in the file: when the range starts at index 7, d.Platos[7] is
        // written as "Plato0:0", "Plato0:1" and so on.
        const auto& dia = d.Platos[size_t(dias.first + k)];
        // Each day gets one entry per meal of d.Comidas. A day with fewer plates is filled up with
        // empty ones, which also keeps dia[j] within bounds.
        for (size_t j = 0; j < d.Comidas.size(); ++j)
            ponTexto(QStringLiteral("Plato%1:%2").arg(k).arg(j), DietFile::plateText(j < dia.size() ? dia[j] : tPlato{}));
    }

    QByteArray text = UnicodeToAnsi(QStringLiteral("[Inicio]\r\nFormato=") + FormatScrambled
                                    + QStringLiteral("\r\nEsDF=") + boolText(vm.EsBancoFitness)
                                    + QStringLiteral("\r\nPropietario=") + Owner + QStringLiteral("\r\n\r\n"));
    text += BodyMarker;
    // The body ends with its line end, which the scrambler keeps.
    text += ScrambleStr(UnicodeToAnsi(body), 0, scrambleKey);
    text += "[Final]\r\n";
    // Taken after "[Final]" and its line end are added and before the marker, exactly the stretch
    // that openOldFile checks. Anything appended in between must come before this line.
    const QString check = QString::number(StrChecksum(AnsiToUnicode(text)));
    text += ChecksumMarker;
    text += UnicodeToAnsi(Cipher + EncryptStrAES(UnicodeToAnsi(check), formatKey));
    return text;
}

} // namespace Vm8d
