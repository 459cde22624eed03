/*
 * Loads a patient's cash entries, appointments, attachments, survey answers and notes into plain
 * rows and text. The record loaders follow one path: ask the facade for a "|"-separated list of
 * ids that match the patient, read each record, and turn its text items into a row. Each record
 * has its own try block, so one that is gone or raises an exception is logged and skipped while
 * the others still load. Notes come from a file instead, are unscrambled and then reduced from RTF
 * or HTML to plain text. The one write to the records is the stored balance, made when it differs
 * from the computed one.
 */
#include "patients/SectionLoaders.h"

#include "platform/text/AnsiCodec.h"
#include "core/LogFile.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QDebug>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The closing marker ends the value: the condition for patient 12 is "<124>Ref:12<124>", which is
// not the beginning of the one for patient 123.
QString patientCondition(const QString& patientId)
{
    return QStringLiteral("<124>Ref:") + patientId + QStringLiteral("<124>");
}

// Empty parts are dropped, so "5||7|" gives 5 and 7, and an empty list gives no ids, which leaves
// the loaders' loops without a pass.
QStringList idsOf(const QString& list)
{
    return list.split(u'|', Qt::SkipEmptyParts);
}

} // namespace

// Called from the loaders' catch blocks, so a failure to write the log must not escape from here:
// it would end the load that the catch block is keeping alive.
void LogLoaderLine(const QString& text)
{
    try {
        AppendToLog(text);
    } catch (const std::exception&) {
        qWarning().noquote() << text; // the log cannot be written: the console still tells
    }
}

namespace {

void logSkipped(const char* what, const QString& id, const QString& why)
{
    LogLoaderLine(QStringLiteral("File page, %1: record %2 skipped: %3").arg(QString::fromLatin1(what), id, why));
}

// Reads a record of a listed id; empty (and logged) when it is gone.
QString readListed(RecordFacade& facade, const QString& id, const char* what)
{
    const QString reg = facade.GetReg(id);
    if (reg.isEmpty())
        logSkipped(what, id, QStringLiteral("the record is gone"));
    return reg;
}

// Joins up to three records per answer: the answer itself, the question its Idcar names, and the
// question's parent, which supplies the heading. Order and name come from the question, the value
// from the answer.
std::vector<SurveyRow> loadSurvey(RecordFacade& facade, const QString& patientId, qint64 kind, bool fitness)
{
    std::vector<SurveyRow> rows;
    // The kind gives the first id of the range: 22 becomes 22000001 and 24 becomes 24000001.
    const QString list = facade.GetList(kind * 1000000 + 1, 0, patientCondition(patientId), QStringLiteral("Orden"), {});
    for (const QString& id : idsOf(list)) {
        try {
            const QString a = readListed(facade, id, "Survey");
            if (a.isEmpty())
                continue;
            const QString idCar = GetRegStr(a, QStringLiteral("Idcar"));
            const QString q = idCar.isEmpty() ? QString() : facade.GetReg(idCar);
            if (q.isEmpty())
                continue; // the question no longer exists
            const QString padreId = GetRegStr(q, QStringLiteral("Padre"));
            const QString padre = padreId.isEmpty() ? QString() : facade.GetReg(padreId);
            const QString valor = GetRegStr(a, QStringLiteral("Valor"));
            // The fitness survey leaves out questions without a readable parent or without an
            // answer; the other survey keeps both.
            if (fitness && (padre.isEmpty() || valor.isEmpty()))
                continue;
            SurveyRow row;
            row.Id = id.toLongLong();
            row.Valor = valor;
            row.Orden = GetRegInt(q, QStringLiteral("Orden"), 0);
            row.Nombre = GetRegStr(q, QStringLiteral("Nombre"));
            row.IdCar = idCar.toLongLong();
            row.Padre = GetRegStr(padre, QStringLiteral("Nombre")).left(99);
            rows.push_back(row);
        } catch (const std::exception& e) {
            logSkipped("Survey", id, QString::fromLocal8Bit(e.what()));
        }
    }
    // Sorted by the question's Orden, since the list was ordered by the answer records' item. The
    // stable sort keeps the list order among equal values.
    std::stable_sort(rows.begin(), rows.end(), [](const SurveyRow& a, const SurveyRow& b) { return a.Orden < b.Orden; });
    return rows;
}

// Plain text of an RTF document: groups of destinations ("{\*...}", fonts,
// colours, styles, pictures) are left out, "\par" and "\line" end lines,
// "\'hh" is a Windows-1252 character and "\uN" a Unicode one.
QString RtfToPlain(const QString& rtf)
{
    QString out;
    struct Group
    {
        bool skip;
        int ucSkip;
    };
    std::vector<Group> stack{{false, 1}};
    int pendingSkip = 0;
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = rtf[i];
        if (ch == u'{') {
            // A nested group starts with a copy of the outer state, so everything inside a skipped
            // destination is skipped too, and the closing brace restores what held before.
            stack.push_back(stack.back());
            continue;
        }
        if (ch == u'}') {
            // A surplus closing brace is ignored rather than emptying the stack.
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        const bool skipping = stack.back().skip;
        if (ch == u'\\') {
            if (i + 1 >= n)
                break;
            const QChar next = rtf[i + 1];
            // The length test makes sure both hex digits are there. For "\'f1" the code is 241,
            // which gives "ñ"; i moves 3 on and the loop's own step passes the last digit.
            if (next == u'\'' && i + 3 < n) {
                bool ok = false;
                const int code = rtf.mid(i + 2, 2).toInt(&ok, 16);
                i += 3;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                if (ok && !skipping)
                    out += AnsiToUnicode(QByteArray(1, char(code)));
                continue;
            }
            // A backslash before a non-letter is a two-character symbol. "\*" marks the group as
            // skipped, escaped backslashes and braces are text, "\~" becomes a normal blank, and
            // other symbols leave no output.
            if (!next.isLetter()) {
                ++i;
                if (next == u'*')
                    stack.back().skip = true;
                else if (!skipping && (next == u'\\' || next == u'{' || next == u'}'))
                    out += next;
                else if (!skipping && next == u'~')
                    out += u' ';
                continue;
            }
            // A control word is its letters (up to j), an optional signed number (up to k) and one
            // blank that only ends the word. In "\par Hola" with i at 0, j is 4, k moves to 5 and
            // i becomes 4, so the loop goes on at "H" and the blank is not output.
            qsizetype j = i + 1;
            while (j < n && rtf[j].isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && (rtf[k] == u'-' || rtf[k].isDigit())) {
                ++k;
                while (k < n && rtf[k].isDigit())
                    ++k;
            }
            const QString param = rtf.mid(j, k - j);
            if (k < n && rtf[k] == u' ')
                ++k;
            i = k - 1;
            static const QStringList destinations = {QStringLiteral("fonttbl"), QStringLiteral("colortbl"),
                                                     QStringLiteral("stylesheet"), QStringLiteral("info"),
                                                     QStringLiteral("pict"), QStringLiteral("header"),
                                                     QStringLiteral("footer"), QStringLiteral("generator")};
            if (destinations.contains(word))
                stack.back().skip = true;
            else if (word == QStringLiteral("uc"))
                stack.back().ucSkip = param.toInt();
            else if (!skipping && (word == QStringLiteral("par") || word == QStringLiteral("line")))
                out += u'\n';
            else if (!skipping && word == QStringLiteral("tab"))
                out += u'\t';
            else if (!skipping && word == QStringLiteral("u")) {
                // RTF writes the code as a signed 16-bit number, so values above 32767 arrive
                // negative: -3913 plus 65536 is 61623.
                int code = param.toInt();
                if (code < 0)
                    code += 65536;
                out += QChar(char16_t(code));
                pendingSkip = stack.back().ucSkip;
            }
            continue;
        }
        // Line breaks in the RTF source are layout, not text, and must not use up the fallback
        // count; real ones come from "\par" and "\line".
        if (ch == u'\r' || ch == u'\n')
            continue;
        if (pendingSkip > 0) {
            --pendingSkip;
            continue;
        }
        if (!skipping)
            out += ch;
    }
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

} // namespace

// Fixed point with four decimals, rounded to the nearest: 12.5 becomes 125000. Sums and
// comparisons of amounts are then exact.
Currency ToCurrency(double amount)
{
    return Currency(std::llround(amount * 10000.0));
}

// Turns the stored separators into readable ones: "Consulta^1~Dieta^2" becomes "Consulta 1; Dieta
// 2".
QString ConceptoLegible(const QString& concepto)
{
    QString s = concepto;
    s.replace(u'~', QStringLiteral("; "));
    s.replace(u'^', u' ');
    return s;
}

CashEntries CargarCaja(RecordFacade& facade, const QString& patientId)
{
    CashEntries out;
    const QString list = facade.GetList(15000001, 0, patientCondition(patientId), QStringLiteral("Fecha"), {});
    for (const QString& id : idsOf(list)) {
        try {
            const QString r = readListed(facade, id, "Cash");
            if (r.isEmpty())
                continue;
            CashRow row;
            row.Id = id.left(9);
            row.Fecha = GetRegImporte(r, QStringLiteral("Fecha"));
            row.Debe = ToCurrency(GetRegImporte(r, QStringLiteral("Debe")));
            row.Paga = ToCurrency(GetRegImporte(r, QStringLiteral("Paga")));
            row.Base = GetRegImporte(r, QStringLiteral("Base"));
            row.PorIva = GetRegImporte(r, QStringLiteral("PorIva"));
            row.ImporteIva = GetRegImporte(r, QStringLiteral("ImporteIva"));
            row.Numero = GetRegImporte(r, QStringLiteral("Numero"));
            row.Concepto = ConceptoLegible(GetRegStr(r, QStringLiteral("Concepto")));
            row.FormaDePago = GetRegInt(r, QStringLiteral("FormaDePago"), 0);
            row.Usuario = GetRegStr(r, QStringLiteral("Usuario"));
            // Reached after all items are read, so a record that raises an exception earlier adds
            // neither a row nor an amount. The balance is paid minus owed: Debe 50 and Paga 30
            // give -20.
            out.saldo += row.Paga - row.Debe;
            out.rows.push_back(row);
        } catch (const std::exception& e) {
            logSkipped("Cash", id, QString::fromLocal8Bit(e.what()));
        }
    }
    return out;
}

// Returns false when the stored balance already matches and nothing is written; otherwise the
// result is PostReg's.
bool GuardaSaldoSiDifiere(RecordFacade& facade, const QString& patientId, Currency saldo)
{
    const QString list = facade.GetList(16000001, 0, patientCondition(patientId), QStringLiteral("Fecha"), {});
    const QStringList ids = idsOf(list);
    const QString b = ids.isEmpty() ? QString() : ids.first();
    QString s = b.isEmpty() ? QString() : facade.GetReg(b);
    // Both sides are compared in fixed point, so binary noise does not cause a write: 0.1 + 0.2
    // and 0.3 both give 3000.
    if (ToCurrency(GetRegImporte(s, QStringLiteral("Importe"))) == saldo)
        return false;
    SetRegFloat(s, QStringLiteral("Importe"), FromCurrency(saldo));
    // Ref is what patientCondition looks for, so without it the next call would not find this
    // record.
    SetRegStr(s, QStringLiteral("Ref"), patientId);
    // A new id is requested after the comparison, so an unchanged balance does not ask for one.
    const QString id = b.isEmpty() ? facade.GetNextId(QStringLiteral("16000000")) : b;
    return facade.PostReg(id, s);
}

// Prefixes are added from the inside out. Without callbacks, "Revisión" in Consulta 2 with both
// flags set reads "[Terminada] [Avisado] [2] Revisión". The cut to 99 takes from the end, so the
// text is shortened before the marks.
QString TextoMixtoDeCita(const AppointmentRow& row, const AppointmentEnv& env)
{
    const auto tra = [&env](const QString& s) { return env.tra ? env.tra(s) : s; };
    QString text = row.Texto;
    if (row.Consulta > 0)
        text = u'[' + (env.nombreConsulta ? env.nombreConsulta(row.Consulta) : QString::number(row.Consulta))
               + QStringLiteral("] ") + text;
    if (row.Avisado)
        text = u'[' + tra(QStringLiteral("Avisado")) + QStringLiteral("] ") + text;
    if (row.Terminada)
        text = u'[' + tra(QStringLiteral("Terminada")) + QStringLiteral("] ") + text;
    return text.left(99);
}

std::vector<AppointmentRow> CargarCitas(RecordFacade& facade, const QString& patientId, const AppointmentEnv& env)
{
    std::vector<AppointmentRow> rows;
    const QString list = facade.GetList(19000001, 0, patientCondition(patientId), QStringLiteral("Cita"), {});
    for (const QString& id : idsOf(list)) {
        try {
            const QString r = readListed(facade, id, "Appointment");
            if (r.isEmpty())
                continue;
            AppointmentRow row;
            row.Consulta = GetRegInt(r, QStringLiteral("Consulta"), 0);
            // With consultaUsuario 2, appointments of Consulta 2 and those with none (0) are kept
            // and those of 3 are left out; 0 in consultaUsuario turns the filter off.
            if (env.consultaUsuario > 0 && row.Consulta != 0 && row.Consulta != env.consultaUsuario)
                continue;
            row.Id = id.toLongLong();
            row.Fecha = GetRegImporte(r, QStringLiteral("Cita"));
            row.Minutos = GetRegInt(r, QStringLiteral("Minutos"), 0);
            row.Texto = GetRegStr(r, QStringLiteral("Texto"));
            row.Ref = qint64(GetRegImporte(r, QStringLiteral("Ref")));
            row.Terminada = GetRegBool(r, QStringLiteral("Terminada"), false);
            row.Avisado = GetRegBool(r, QStringLiteral("Avisado"), false);
            // Must come after Texto, Consulta and both flags are set, because the text is composed
            // from them.
            row.TextoMixto = TextoMixtoDeCita(row, env);
            rows.push_back(row);
        } catch (const std::exception& e) {
            logSkipped("Appointment", id, QString::fromLocal8Bit(e.what()));
        }
    }
    // The dataset's index is minus the date: the latest appointment first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AppointmentRow& a, const AppointmentRow& b) { return a.Fecha > b.Fecha; });
    return rows;
}

std::vector<AttachmentRow> CargarAdjuntos(RecordFacade& facade, const QString& patientId)
{
    std::vector<AttachmentRow> rows;
    const QString list = facade.GetList(13000001, 13999999,
                                        patientCondition(patientId) + QStringLiteral(";<124>Tabla:Fichero<124>"),
                                        QStringLiteral("Fecha"), {});
    const QStringList ids = idsOf(list);
    // Walked backwards, so the rows come out in the reverse of the Fecha order asked of GetList;
    // no sort follows.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        try {
            const QString r = readListed(facade, *it, "Attachment");
            if (r.isEmpty())
                continue;
            AttachmentRow row;
            row.Id = it->toLongLong();
            row.Fecha = GetRegFloat(r, QStringLiteral("Fecha"));
            row.File = GetRegStr(r, QStringLiteral("File"));
            row.Texto = GetRegStr(r, QStringLiteral("Texto"));
            rows.push_back(row);
        } catch (const std::exception& e) {
            logSkipped("Attachment", *it, QString::fromLocal8Bit(e.what()));
        }
    }
    return rows;
}

std::vector<SurveyRow> CargarCaracteristicas(RecordFacade& facade, const QString& patientId)
{
    return loadSurvey(facade, patientId, 22, false);
}

std::vector<SurveyRow> CargarCaracteristicasFitness(RecordFacade& facade, const QString& patientId)
{
    return loadSurvey(facade, patientId, 24, true);
}

// RTF is tested first by its opening mark, then HTML by Qt's heuristic. Text that is neither is
// returned as it came, with its outer blanks, since the trimmed copy serves the detection and the
// two conversions.
QString RichTextToPlain(const QString& rich)
{
    const QString t = rich.trimmed();
    if (t.startsWith(QStringLiteral("{\\rtf")))
        return RtfToPlain(t);
    if (Qt::mightBeRichText(t)) {
        QTextDocument doc;
        doc.setHtml(t);
        QString plain = doc.toPlainText();
        while (plain.endsWith(u'\n'))
            plain.chop(1);
        return plain;
    }
    return rich;
}

// An empty result stands for no hook, no file, a failed read, an empty file or an exception; the
// exception is also logged.
QString CargarNotas(DataFolderFilesHook* files, const QString& patientId, bool privadas)
{
    if (!files)
        return {};
    QString file = RecordFacade::GetFileNameTXE(patientId);
    // The private notes sit beside the others under the same name, with the extension replaced by
    // ".TXE2".
    if (privadas)
        file = file.left(file.lastIndexOf(u'.')) + QStringLiteral(".TXE2");
    try {
        if (!files->fileExists(file, false))
            return {};
        QByteArray bytes;
        if (!files->cargaFicheroBytes(file, bytes) || bytes.isEmpty())
            return {};
        // The order is fixed: bytes become text, the text is unscrambled, and only then can its
        // RTF or HTML markup be recognised.
        return RichTextToPlain(ScrambleStoredText(AnsiToUnicode(bytes), {}, 1));
    } catch (const std::exception& e) {
        LogLoaderLine(QStringLiteral("File page: the notes of %1 were not read: %2").arg(patientId, QString::fromLocal8Bit(e.what())));
        return {};
    }
}
