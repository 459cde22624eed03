#include "core/ui/TraslateMaster.h"

#include "core/Errors.h"
#include "core/TextChecksums.h"
#include "core/UnitModDic.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString LineBreakMark = QStringLiteral("<13><10>");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E4101trm: Cannot read the file.|") + path + QStringLiteral("\n") + f.errorString());
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw AppError(QStringLiteral("E4102trm: Cannot write the file.|") + path + QStringLiteral("\n") + f.errorString());
}

QString withoutNul(QString s)
{
    s.remove(QChar(0));
    return s;
}

bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }

// The fixed instruction line of the translators' files.
const QString InstructionLine = QStringLiteral(
    "Cada elemento se identifica por un marcador que empieza por [KEY: y puede llevar comentarios; hay una columna "
    "con el texto en castellano y otra para la traducción. Deben mantenerse los comodines como %s, %d y %2f, los "
    "campos entre corchetes como [PESO], las marcas como <b>, </b>, <13> y <10>, los separadores = y | y los puntos "
    "suspensivos ...; algunos nombres de productos y marcas no se traducen; los saltos de línea sólo cuentan escritos "
    "<13><10>.");

// A CSV field: a leading double quote goes with its closing one, and doubled
// double quotes become one.
QString csvField(QString f)
{
    if (f.startsWith(u'"')) {
        f.remove(0, 1);
        if (f.endsWith(u'"'))
            f.chop(1);
        f.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return f;
}

} // namespace

TraslateMaster::TraslateMaster() { Clear(); }

void TraslateMaster::Clear()
{
    Rows.clear();
    QStringList header(ColumnCount);
    header[0] = QStringLiteral("Key");
    header[1] = QStringLiteral("Stat");
    const QStringList langs = {QStringLiteral("Castellano"), QStringLiteral("Català"), QStringLiteral("Francés"),
                               QStringLiteral("Italiano"), QStringLiteral("Inglés")};
    for (int i = 0; i < langs.size(); ++i)
        header[ColSpanish + i] = langs[i];
    Rows.append(header);
}

int TraslateMaster::FindKey(const QString& key) const
{
    for (int r = 0; r < Rows.size(); ++r)
        if (Rows[r][ColKey] == key)
            return r;
    return -1;
}

void TraslateMaster::LoadMaster(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        Clear();
        return;
    }
    const QString text = AnsiToUnicode(readFile(path));
    Rows.clear();
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("Key")) {
            Rows.append(QStringList(ColumnCount));
            Rows.last()[ColKey] = value;
        } else if (Rows.isEmpty()) {
            continue;
        } else if (name == QLatin1String("Stat")) {
            Rows.last()[ColStat] = value;
        } else if (name.startsWith(QLatin1String("Idioma"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int n = name.mid(6).toInt(&ok);
            if (ok && n >= 0 && ColSpanish + n < ColumnCount)
                Rows.last()[ColSpanish + n] = value;
        }
    }
    if (Rows.isEmpty())
        Clear();
    // The header row shows its own captions in the first two columns.
    Rows[0][ColKey] = QStringLiteral("Key");
    Rows[0][ColStat] = QStringLiteral("Stat");
    HayCambios = false;
}

QByteArray TraslateMaster::MasterText() const
{
    QString out;
    for (int r = 0; r < Rows.size(); ++r) {
        const QStringList& row = Rows[r];
        if (r > 0 && row[ColStat] == QLatin1String("B"))
            continue;
        out += QStringLiteral("Key=") + (r == 0 ? QString() : row[ColKey]) + CRLF;
        out += QStringLiteral("Stat=") + (r == 0 ? QString() : row[ColStat]) + CRLF;
        for (int c = ColSpanish; c < ColumnCount; ++c)
            if (!row[c].isEmpty())
                out += QStringLiteral("Idioma") + QString::number(c - ColSpanish) + u'=' + row[c] + CRLF;
        out += CRLF;
    }
    return UnicodeToAnsi(out);
}

QString TraslateMaster::NextBackupName(const QString& path)
{
    const QFileInfo fi(path);
    const QString base = fi.dir().filePath(fi.completeBaseName());
    for (int n = 1;; ++n) {
        const QString candidate = base + u'.' + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void TraslateMaster::GuardaMaster(const QString& path, const QString& exeFolder)
{
    if (QFileInfo::exists(path)) {
        const QString backup = NextBackupName(path);
        if (!QFile::copy(path, backup))
            throw AppError(QStringLiteral("E4103trm: Cannot copy the master file.|") + backup);
    }
    writeFile(path, MasterText());
    SetCambiado(false);
    CrearFicheros(QFileInfo(path).absolutePath(), exeFolder);
}

QStringList TraslateMaster::DictionaryEntries(int col) const
{
    QStringList entries;
    for (int r = 1; r < Rows.size(); ++r) {
        const QStringList& row = Rows[r];
        if (row[ColStat] != QLatin1String("T") || isBlank(row[col]))
            continue;
        entries.append(withoutNul(row[ColKey] + u'=' + row[col]));
    }
    return entries;
}

void TraslateMaster::CrearFicheros(const QString& folder, const QString& exeFolder) const
{
    const QDir dir(folder);
    const QStringList& header = Rows[0];
    for (int c = 3; c < ColumnCount; ++c) {
        if (header[c].trimmed().isEmpty())
            continue;
        const QString head =
            QStringLiteral("Key & Comments\t") + header[ColSpanish] + u'\t' + header[c] + CRLF + InstructionLine + CRLF;
        QString missing = head;
        QString all = head;
        for (int r = 1; r < Rows.size(); ++r) {
            const QStringList& row = Rows[r];
            if (row[ColStat] != QLatin1String("T") || row[ColHelp].trimmed() == QLatin1String("ST"))
                continue;
            const QString line = QStringLiteral("[KEY:") + row[ColKey] + u']' + row[ColHelp].trimmed() + u'\t' +
                                 row[ColSpanish] + u'\t' + row[c] + CRLF;
            all += line;
            if (isBlank(row[c]))
                missing += line;
        }
        writeFile(dir.filePath(QStringLiteral("Traslate 2 ") + header[c] + QStringLiteral(".TXT")), UnicodeToAnsi(missing));
        writeFile(dir.filePath(QStringLiteral("CheckAndTraslate 2 ") + header[c] + QStringLiteral(".CSV")),
                  UnicodeToAnsi(all));
    }
    for (int c = ColSpanish; c < ColumnCount; ++c) {
        if (header[c].trimmed().isEmpty())
            continue;
        const QStringList entries = DictionaryEntries(c);
        const QByteArray dic = TModDic::BuildFile(entries);
        const QString name = header[c] + TModDic::FileExtension();
        writeFile(dir.filePath(name), dic);
        if (!exeFolder.isEmpty() && QDir(exeFolder).absolutePath() != dir.absolutePath())
            writeFile(QDir(exeFolder).filePath(name), dic);
        QString plain;
        for (const QString& e : entries)
            plain += e + CRLF;
        writeFile(dir.filePath(name + QStringLiteral("_NOENCRIP")),
                  UnicodeToAnsi(plain + QStringLiteral("CHECKSUM=") + ChecksumText6(plain) + CRLF));
    }
}

void TraslateMaster::Add(const QString& keyIn, const QString& defIn)
{
    if (AddStopped || isBlank(keyIn))
        return;
    if (keyIn.contains(u'=')) {
        if (Tell)
            Tell(QStringLiteral("Error"), QStringLiteral("El key \"%1\" no debe contener el signo igual!!.").arg(keyIn));
        throw AbortError();
    }
    if (keyIn.startsWith(QChar(0x00B0)) || keyIn.startsWith(QChar(0x00B9))) {
        if (Tell)
            Tell(QString(), u'"' + keyIn + QStringLiteral("\"\n\"") + defIn + u'"');
        return;
    }
    const int found = FindKey(keyIn);
    const QString key = withoutNul(keyIn);
    QString def = withoutNul(defIn);
    if (def.isEmpty())
        def = key;
    const QString title = QStringLiteral("DICCIONARIO");
    if (found < 0) {
        const int answer =
            Ask ? Ask(title,
                      TextoAdicionalBuscarLineas +
                          QStringLiteral("Desea añadir el Key \"%1\" con la traducción \"%2\" a la lista de palabras "
                                         "por traducir.")
                              .arg(key, def),
                      QStringLiteral("Sí=Añade la palabra a la lista como 'N'|No=No añade la palabra y continua.|"
                                     "Detener=Aborta el proceso.|Cerrar=Detiene la aplicación en este punto."))
                : 0;
        switch (answer) {
        case 1: {
            QStringList row(ColumnCount);
            row[ColKey] = key;
            row[ColStat] = QStringLiteral("N");
            QString text = def;
            text.replace(CRLF, LineBreakMark);
            row[ColSpanish] = text;
            Rows.append(row);
            SetCambiado(true);
            return;
        }
        case 3:
            if (Tell)
                Tell(QString(), QStringLiteral("Abortado!!"));
            throw AbortError();
        case 4:
            halt();
        default: // "No" or a cancelled question adds nothing
            return;
        }
    }
    const QString stat = Rows[found][ColStat];
    if (stat == QLatin1String("A") || stat == QLatin1String("T") || stat == QLatin1String("Z") ||
        stat == QLatin1String("N"))
        return;
    if (Rows[found][ColSpanish].compare(def, Qt::CaseInsensitive) != 0 && Tell)
        Tell(title, QStringLiteral("ATENCIÓN!! En la traducción para el key \"%1\" no coincide la sugerida con la "
                                   "existente!!")
                            .arg(key) +
                        CRLF + CRLF + CRLF + QStringLiteral("S>> ") + def + CRLF + CRLF + CRLF + QStringLiteral("E>> ") +
                        Rows[found][ColSpanish]);
    const int answer =
        Ask ? Ask(title,
                  QStringLiteral("Desea ACTIVAR el Key VIEJO \"%1\" con la traducción \"%2\" a la lista de palabras por "
                                 "traducir.")
                      .arg(key, def),
                  QStringLiteral("Sí=Añade la palabra a la lista como 'N'|No=No añade la palabra y continua.|"
                                 "Cerrar=Detiene la aplicación en este punto."))
            : 0;
    if (answer == 1) {
        Rows[found][ColStat] = QStringLiteral("N");
        SetCambiado(true);
    } else if (answer == 3) {
        halt();
    }
}

void TraslateMaster::halt()
{
    // "Cerrar" stops the program at this point: nothing more is offered,
    // and the action that offered the key ends.
    AddStopped = true;
    if (Halt)
        Halt();
    throw AbortError();
}

int TraslateMaster::ImportCsv(const QString& fileName, int col)
{
    int count = 0;
    auto summary = [&] {
        if (Tell)
            Tell(QStringLiteral("Finalizo la importación de CSV"),
                 QStringLiteral("Se importaron %1 elementos al idioma %2").arg(count).arg(Rows[0].value(col)));
    };
    try {
        const QString text = AnsiToUnicode(readFile(fileName));
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(u'\t');
            const QString f1 = csvField(fields.value(0));
            const QString f3 = csvField(fields.value(2));
            if (f1.isEmpty() || f3.isEmpty() || !f1.startsWith(QLatin1String("[KEY:")))
                continue;
            const int close = f1.indexOf(u']');
            QString key = close < 0 ? f1.mid(5) : f1.mid(5, close - 5);
            if (key == QStringLiteral("Página [Page#"))
                key = QStringLiteral("Página [Page#] de [TotalPages#]");
            const int row = FindKey(key);
            if (row <= 0)
                throw AppError(QStringLiteral("El key \"%1\" no se encontró.").arg(key));
            if (Rows[row][ColStat] != QLatin1String("T") && Tell)
                Tell(QStringLiteral("Atención"), QStringLiteral("El key \"%1\" no debe traducirse.").arg(key));
            if (Rows[row][col] == f3)
                continue;
            const int answer = Ask ? Ask(QStringLiteral("¿Que desea hacer?"),
                                         QStringLiteral("Poner ") + CRLF + CRLF + f3 + CRLF + CRLF +
                                             QStringLiteral("en [") + key + u']',
                                         QStringLiteral("Sí|Salta|Termina"))
                                   : 0;
            if (answer == 1) {
                Rows[row][col] = f3;
                ++count;
                SetCambiado(true);
            } else if (answer == 3) {
                break;
            }
        }
    } catch (...) {
        summary();
        throw;
    }
    summary();
    return count;
}

void TraslateMaster::OrdenaPorColumna(int col)
{
    LastOrdenCol = col;
    std::stable_sort(Rows.begin() + 1, Rows.end(), [col](const QStringList& a, const QStringList& b) {
        return a[col].left(99) < b[col].left(99);
    });
    SetCambiado(true);
}

QString TraslateMaster::AutoFormato(const QString& es, const QString& tr)
{
    if (es.isEmpty() || tr.isEmpty())
        return tr;
    QString out = tr;
    if (es.startsWith(u' ') && !out.startsWith(u' '))
        out.prepend(u' ');
    if (es.endsWith(u' ') && !out.endsWith(u' '))
        out.append(u' ');
    const QString esTrim = es.trimmed();
    if (!esTrim.isEmpty() && esTrim[0].isUpper()) {
        for (int i = 0; i < out.size(); ++i)
            if (out[i].isLetter()) {
                out[i] = out[i].toUpper();
                break;
            }
    }
    bool hasLetter = false;
    bool allCaps = true;
    for (const QChar ch : es) {
        if (ch.isLetter()) {
            hasLetter = true;
            if (ch.isLower())
                allCaps = false;
        }
    }
    if (hasLetter && allCaps)
        out = out.toUpper();
    const int open = es.indexOf(u'(');
    const int close = open < 0 ? -1 : es.indexOf(u')', open);
    if (open >= 0 && close > open && !out.contains(u'('))
        out += u' ' + es.mid(open, close - open + 1);
    return out;
}

void TraslateMaster::MarcarVelmora(int row)
{
    if (row <= 0 || row >= Rows.size())
        return;
    QString& cell = Rows[row][ColHelp];
    if (cell.contains(QLatin1String("-vm")))
        cell.remove(QStringLiteral("-vm"));
    else
        cell += QStringLiteral(" -vm");
    cell = cell.trimmed();
    SetCambiado(true);
}

QString TraslateMaster::NextNumericKey() const
{
    qint64 best = 0;
    for (int r = 1; r < Rows.size(); ++r) {
        bool ok = false;
        const qint64 n = Rows[r][ColKey].toLongLong(&ok);
        if (ok && n > best)
            best = n;
    }
    return QStringLiteral("%1").arg(best + 1, 3, 10, QChar(u'0'));
}

namespace {

// Reads a C++ string literal starting at s[i] == '"'; i ends after it.
QString readLiteral(const QString& s, int& i)
{
    QString out;
    ++i;
    while (i < s.size() && s[i] != u'"') {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar e = s[i + 1];
            if (e == u'n')
                out += u'\n';
            else if (e == u'r')
                out += u'\r';
            else if (e == u't')
                out += u'\t';
            else
                out += e;
            i += 2;
            continue;
        }
        out += s[i++];
    }
    ++i;
    return out;
}

// One argument of a call from s[i]: the text of its string literals (the
// line-break constant as CR LF), everything else outside quotes dropped.
// Stops at the comma or closing parenthesis of the call; literal tells
// whether a string literal was met.
QString readArgument(const QString& s, int& i, bool& literal)
{
    QString out;
    literal = false;
    int depth = 0;
    while (i < s.size()) {
        const QChar ch = s[i];
        if (ch == u'"') {
            literal = true;
            out += readLiteral(s, i);
            continue;
        }
        if (ch == u'(') {
            ++depth;
        } else if (ch == u')') {
            if (depth == 0)
                return out;
            --depth;
        } else if (ch == u',' && depth == 0) {
            return out;
        } else if (s.mid(i, 4) == QLatin1String("CRLF") && (i == 0 || !s[i - 1].isLetterOrNumber()) &&
                   (i + 4 >= s.size() || !(s[i + 4].isLetterOrNumber() || s[i + 4] == u'_'))) {
            out += QStringLiteral("\r\n");
            i += 4;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace

QVector<QPair<QString, QString>> TraslateMaster::TranslationCalls(const QString& source)
{
    QVector<QPair<QString, QString>> calls;
    static const QRegularExpression callRe(QStringLiteral("\\b(?:Tra|tra|DlgTra|TRA)\\s*\\("));
    auto it = callRe.globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        int i = int(m.capturedEnd());
        while (i < source.size() && source[i].isSpace())
            ++i;
        bool literal = false;
        const int start = i;
        const QString key = readArgument(source, i, literal);
        // Only a literal key (possibly wrapped in QStringLiteral or u"") counts.
        const QString first = source.mid(start, i - start).trimmed();
        if (!literal || first.contains(u'+') || key.isEmpty())
            continue;
        QString def;
        if (i < source.size() && source[i] == u',') {
            ++i;
            bool defLiteral = false;
            def = readArgument(source, i, defLiteral);
            if (!defLiteral)
                def.clear();
        }
        calls.append({key, def});
    }
    return calls;
}

int TraslateMaster::BuscarEnCodigo(const QString& folder)
{
    QStringList files;
    QDirIterator dit(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
    while (dit.hasNext())
        files.append(dit.next());
    files.sort();
    struct Reset {
        QString& s;
        ~Reset() { s.clear(); }
    } reset{TextoAdicionalBuscarLineas};
    for (const QString& file : files) {
        if (AddStopped)
            break;
        const QString source = QString::fromUtf8(readFile(file));
        TextoAdicionalBuscarLineas = QStringLiteral("En \"%1\", ").arg(QFileInfo(file).completeBaseName());
        for (const auto& [key, def] : TranslationCalls(source))
            Add(key, def);
    }
    return int(files.size());
}
