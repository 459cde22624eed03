#include "core/UnitModDic.h"

#include "core/ProcessHooks.h"
#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QChar MarkFound = u'\u00B9';   // "¹"
const QChar MarkMissing = u'\u00B0'; // "°"

QString EncodeLineBreaks(QString s)
{
    s.replace(u'\r', QLatin1String("<13>"));
    s.replace(u'\n', QLatin1String("<10>"));
    return s;
}

QString DecodeLineBreaks(QString s)
{
    s.replace(QLatin1String("<13>"), QLatin1String("\r"));
    s.replace(QLatin1String("<10>"), QLatin1String("\n"));
    return s;
}

void RemoveSuffixOnce(QString& s, QLatin1String suffix)
{
    if (s.endsWith(suffix))
        s.chop(suffix.size());
}

// A key that holds line breaks loses the breaks that end it (as a caption
// ending in a new line often does) and keeps the inner ones as "<13>"/"<10>".
QString NormaliseKey(QString key)
{
    if (!key.contains(u'\r') && !key.contains(u'\n'))
        return key;
    RemoveSuffixOnce(key, QLatin1String("\n "));
    RemoveSuffixOnce(key, QLatin1String("\r "));
    RemoveSuffixOnce(key, QLatin1String("\r"));
    RemoveSuffixOnce(key, QLatin1String("\n"));
    RemoveSuffixOnce(key, QLatin1String("\r"));
    return EncodeLineBreaks(key);
}

QString TextOfEntry(const QString& line)
{
    return line.mid(line.indexOf(u'=') + 1);
}

std::unique_ptr<TModDic>& TheModDic()
{
    static std::unique_ptr<TModDic> instance;
    return instance;
}

TModDic*& InstalledModDic()
{
    static TModDic* installed = nullptr;
    return installed;
}

} // namespace

TModDic::TModDic(QObject* parent) : QObject(parent) {}

TModDic::~TModDic() = default;

QString TModDic::FileExtension()
{
    return QStringLiteral(".Traslate_Q11");
}

QString TModDic::Tra(const QString& n, const QString& def, bool AnadirTRV)
{
    if (n.isEmpty())
        return def;
    if (Diccionario.isEmpty() || n.startsWith(u'*'))
        return def.isEmpty() ? n : def;

    const QString key = NormaliseKey(n);
    const QString defecto = EncodeLineBreaks(def.isEmpty() ? key : def);
    if (key.trimmed().isEmpty() || key.startsWith(MarkMissing) || key.startsWith(MarkFound))
        return DecodeLineBreaks(defecto);

    const int i = indexOfKey(key);
    QString result;
    if (i >= 0) {
        result = TextOfEntry(Diccionario.at(i));
    } else {
        result = defecto;
        if (AnadirTRV && Idioma == QLatin1String("Castellano") && EditorAdd)
            EditorAdd(key, defecto);
    }
    if (Modo_CheckTraslate)
        result.prepend(i >= 0 ? MarkFound : MarkMissing);
    return DecodeLineBreaks(result);
}

QString TModDic::Str(int n, const QString& def)
{
    return Tra(QString::number(n), def, true);
}

int TModDic::indexOfKey(const QString& key) const
{
    const QString wanted = key + u'=';
    const auto it = std::lower_bound(DicSoloIndex.cbegin(), DicSoloIndex.cend(), wanted,
                                     [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (it == DicSoloIndex.cend() || *it != wanted)
        return -1;
    return int(it - DicSoloIndex.cbegin());
}

void TModDic::SetEntries(const QStringList& lines, const QString& idioma)
{
    QStringList entries;
    entries.reserve(lines.size());
    for (const QString& line : lines)
        if (line.indexOf(u'=') > 0)
            entries.append(line);
    // Plain ordinal order: a line and its key+"=" sort alike, since keys hold no "=".
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());

    QStringList index;
    index.reserve(entries.size());
    for (const QString& line : entries)
        index.append(line.left(line.indexOf(u'=') + 1));

    Diccionario = entries;
    DicSoloIndex = index;
    Idioma = idioma;
    if (IdiomaCambiado)
        IdiomaCambiado(Idioma);
}

QString TModDic::Carpeta() const
{
    return m_carpeta.isEmpty() ? ExeFolder() : m_carpeta;
}

void TModDic::SetCarpeta(const QString& folder)
{
    m_carpeta = folder;
}

QStringList TModDic::DictionaryFiles() const
{
    return QDir(Carpeta()).entryList({QStringLiteral("*") + FileExtension()}, QDir::Files, QDir::Name);
}

QString TModDic::ListaIdiomas(const QString& Modulos)
{
    Q_UNUSED(Modulos);
    if (MyCommandLine().FindCmd(QStringLiteral("NoTra")))
        return QString();
    QString list;
    for (const QString& f : DictionaryFiles())
        list += f + u'|';
    list.remove(QStringLiteral("Help.txe|"));
    return list;
}

namespace {

struct DatePlaceholder
{
    QString form;        // the placeholder as chosen for its group, lower case
    QString replacement; // what it stands for in this date
};

// The first form of a group that the pattern holds (without regard to case).
QString ChooseForm(const QString& pattern, std::initializer_list<const char*> forms)
{
    for (const char* form : forms)
        if (pattern.contains(QLatin1String(form), Qt::CaseInsensitive))
            return QLatin1String(form);
    return QString();
}

} // namespace

QString TModDic::TraFecha(const QString& f, TDateTime dt)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dt, year, month, day);
    const int weekday = DayOfTheWeek(dt);  // 1 Monday .. 7 Sunday
    const int sundayFirst = weekday % 7 + 1;
    const QString d = QString::number(weekday);
    const QString m = QString::number(month);

    auto named = [&](const QString& form) -> QString {
        if (form == QLatin1String("dddd"))
            return Tra(QStringLiteral("DiaSem") + d, CapitalizeWords(LongDayName(sundayFirst)), true);
        if (form == QLatin1String("ddd"))
            return Tra(QStringLiteral("DiaSemCorto") + d, CapitalizeWords(ShortDayName(sundayFirst)), true);
        if (form == QLatin1String("mmmm"))
            return Tra(QStringLiteral("StrMesLargo") + m, CapitalizeWords(LongMonthName(month)), true);
        if (form == QLatin1String("mmm"))
            return Tra(QStringLiteral("StrMesCorto") + m, CapitalizeWords(ShortMonthName(month)), true);
        return FormatDateTime(form, dt);
    };

    std::vector<DatePlaceholder> chosen;
    for (const QString& form : {ChooseForm(f, {"yyyy", "yy"}), ChooseForm(f, {"ddddd", "dddd", "ddd", "dd", "d"}),
                                ChooseForm(f, {"mmmm", "mmm", "mm", "m"}), ChooseForm(f, {"hh", "h"}),
                                ChooseForm(f, {"nn", "n"})})
        if (!form.isEmpty())
            chosen.push_back({form, named(form)});

    // One pass over the pattern: names put in by one group are never read
    // again by another (a month name holding "n" under a pattern with minutes).
    QString result;
    for (int i = 0; i < f.size();) {
        const auto hit = std::find_if(chosen.cbegin(), chosen.cend(), [&](const DatePlaceholder& p) {
            return QStringView(f).mid(i).startsWith(p.form, Qt::CaseInsensitive);
        });
        if (hit == chosen.cend()) {
            result += f.at(i++);
        } else {
            result += hit->replacement;
            i += int(hit->form.size());
        }
    }
    return result;
}

QByteArray TModDic::BuildFile(const QStringList& entries)
{
    QString body;
    for (const QString& entry : entries) {
        // The file is Windows-1252 and its checksum covers the text as
        // written: a character the code page lacks would be written as "?"
        // and the file refused when loaded.
        const QString line = ScrambleDicText(entry, QString(), 0);
        if (AnsiToUnicode(UnicodeToAnsi(line)) != line)
            throw AppError(QStringLiteral("E377umd: Text with characters a dictionary file cannot hold.|") + entry);
        body += line + CRLF;
    }
    const QString checksum = ScrambleDicText(ChecksumText6(body), QString(), 0);
    return UnicodeToAnsi(body + QStringLiteral("CHECKSUM=") + checksum + CRLF);
}

QString TModDic::FilePath(const QString& idioma) const
{
    // The language comes from the settings: it must not lead the file elsewhere.
    const QString path = PlainFileInFolder(Carpeta(), idioma + FileExtension());
    if (path.isEmpty())
        throw AppError(QStringLiteral("E378umd: Invalid language name.|") + idioma);
    return path;
}

bool TModDic::LoadFile(const QString& s)
{
    const QString path = FilePath(s);
    QByteArray bytes;
    if (!QFile::exists(path) || !ReadFileBytes(path, bytes))
        throw AppError(QStringLiteral("E376umd: Traslation file not found.|") + path);
    QStringList lines = AnsiToUnicode(bytes).split(CRLF);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // The checksum line, found by its name without regard to case, is taken out.
    const auto checksumLine = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(u'=') &&
               line.section(u'=', 0, 0).compare(QLatin1String("CHECKSUM"), Qt::CaseInsensitive) == 0;
    });
    const bool hasChecksum = checksumLine != lines.end();
    QString storedChecksum;
    if (hasChecksum) {
        storedChecksum = ScrambleDicText(checksumLine->mid(checksumLine->indexOf(u'=') + 1), QString(), 1);
        lines.erase(checksumLine);
    }

    QString body;
    for (const QString& line : lines)
        body += line + CRLF;
    if (!hasChecksum || ChecksumText6(body) != storedChecksum)
        throw AppError(QStringLiteral("Dictionary File Corrupted. \"%1\"").arg(s + FileExtension()));

    QStringList decoded;
    decoded.reserve(lines.size());
    for (const QString& line : lines)
        decoded.append(ScrambleDicText(line, QString(), 1));
    SetEntries(decoded, s);
    return true;
}

QStringList TModDic::IdiomasEnCarpeta() const
{
    QStringList idiomas;
    for (const QString& file : DictionaryFiles())
        idiomas.append(file.section(u'.', 0, 0));
    return idiomas;
}

QString TModDic::ElegirIdioma(const QStringList& idiomas, const QString& candidato)
{
    if (idiomas.contains(candidato))
        return candidato;
    if (idiomas.size() == 1)
        return idiomas.first();
    QString buttons;
    for (const QString& idioma : idiomas)
        buttons += idioma + QStringLiteral("=Traslate/Traducir >> ") + idioma + u'|';
    const int chosen = CallMessageDlgChoice(QStringLiteral("Traslate - Traducir"),
                                            QStringLiteral("Select language - Elige el idioma"), buttons, 1, true);
    return chosen >= 1 && chosen <= idiomas.size() ? idiomas.at(chosen - 1) : QString();
}

void TModDic::Execute()
{
    if (MyCommandLine().FindCmd(QStringLiteral("NoTra")))
        return;
    const QStringList idiomas = IdiomasEnCarpeta();
    if (idiomas.isEmpty()) {
        Idioma = QStringLiteral("PorDefecto");
        if (IdiomaCambiado)
            IdiomaCambiado(Idioma);
        return;
    }
    QString candidato = ReadLastIdioma();
    if (FindCmdLineSwitch(QStringLiteral("Idioma")))
        candidato.clear();
    if (FindCmdLineSwitch(QStringLiteral("CheckDic")))
        candidato = QStringLiteral("Castellano");

    const QString idioma = ElegirIdioma(idiomas, candidato);
    if (idioma.isEmpty())
        return;
    LoadFile(idioma);
    WriteLastIdioma(idioma);
}

QString TModDic::ReadLastIdioma() const
{
    const QString castellano = QStringLiteral("Castellano");
    return Link2MainFormIni ? Link2MainFormIni->ReadString(QStringLiteral("Last"), QStringLiteral("Idioma"), castellano)
                            : castellano;
}

void TModDic::WriteLastIdioma(const QString& idioma)
{
    if (Link2MainFormIni)
        Link2MainFormIni->WriteString(QStringLiteral("Last"), QStringLiteral("Idioma"), idioma);
}

TModDic& ModDic()
{
    if (TModDic* installed = InstalledModDic())
        return *installed;
    auto& instance = TheModDic();
    if (!instance)
        instance = std::make_unique<TModDic>();
    return *instance;
}

void InstallModDic(TModDic* dictionary)
{
    InstalledModDic() = dictionary;
}

void ResetModDic()
{
    InstalledModDic() = nullptr;
    TheModDic().reset();
}
