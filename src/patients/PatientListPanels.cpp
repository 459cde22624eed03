#include "patients/PatientListPanels.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"

#include <QFileInfo>

#include <algorithm>

namespace PatientLists {

namespace {

bool ValidPatient(const QString& patientId)
{
    bool ok = false;
    return patientId.toLongLong(&ok) > 0 && ok;
}

// The patient's own records of the kind block (and the condition `extra`),
// by id: each id with its text. None for an id that names no patient.
QList<QPair<QString, QString>> RecordsOf(RecordFacade& facade, qint64 block, const QString& patientId,
                                        const QString& extra)
{
    QList<QPair<QString, QString>> out;
    if (!ValidPatient(patientId))
        return out;
    QString con = QStringLiteral("<124>Ref:") + patientId + QStringLiteral("<124>");
    if (!extra.isEmpty())
        con += u';' + extra;
    for (const QString& id :
         facade.GetList(block + 1, block + 999999, con, QStringLiteral("Id"), {}).split(u'|', Qt::SkipEmptyParts)) {
        QString reg = facade.GetReg(id);
        if (GetRegStr(reg, QStringLiteral("Ref")) == patientId)
            out.append({id, std::move(reg)});
    }
    return out;
}

template <typename T>
void NewestFirst(QList<T>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.fecha > b.fecha; });
}

} // namespace

bool PassesFilter(const QString& texto, const QString& filtro)
{
    const QString f = filtro.trimmed();
    return f.isEmpty() || texto.contains(f, Qt::CaseInsensitive);
}

QList<Attachment> Attachments(RecordFacade& facade, const QString& patientId, const QString& filtro)
{
    QList<Attachment> rows;
    for (const auto& [id, reg] : RecordsOf(facade, 13000000, patientId, QStringLiteral("<124>Tabla:Fichero<124>"))) {
        Attachment a;
        a.id = id;
        a.fecha = GetRegDate(reg, QStringLiteral("Fecha"));
        a.texto = GetRegStr(reg, QStringLiteral("Texto"));
        a.file = GetRegStr(reg, QStringLiteral("File"));
        a.fileAge = GetRegFloat(reg, QStringLiteral("FileAge"));
        if (PassesFilter(a.texto, filtro))
            rows.append(a);
    }
    NewestFirst(rows);
    return rows;
}

QList<CashEntry> CashEntries(RecordFacade& facade, const QString& patientId)
{
    QList<CashEntry> rows;
    for (const auto& [id, reg] : RecordsOf(facade, 15000000, patientId, {})) {
        CashEntry c;
        c.id = id;
        c.fecha = GetRegDate(reg, QStringLiteral("Fecha"));
        // Item lines are "text^amount~"; the list shows their texts.
        QStringList texts;
        for (const QString& line : GetRegStr(reg, QStringLiteral("Concepto")).split(u'~', Qt::SkipEmptyParts))
            texts << line.section(u'^', 0, 0).trimmed();
        c.concepto = texts.join(QStringLiteral("; "));
        c.debe = ParseImporte(GetRegStr(reg, QStringLiteral("Debe")), 0);
        c.paga = ParseImporte(GetRegStr(reg, QStringLiteral("Paga")), 0);
        rows.append(c);
    }
    NewestFirst(rows);
    return rows;
}

QList<Appointment> Appointments(RecordFacade& facade, const QString& patientId)
{
    QList<Appointment> rows;
    for (const auto& [id, reg] : RecordsOf(facade, 19000000, patientId, {})) {
        Appointment a;
        a.id = id;
        a.fecha = GetRegFloat(reg, QStringLiteral("Cita"));
        a.texto = GetRegStr(reg, QStringLiteral("Texto"));
        a.minutos = GetRegInt(reg, QStringLiteral("Minutos"), 0);
        rows.append(a);
    }
    NewestFirst(rows);
    return rows;
}

OpenAction DecideOpen(const QString& file, const QString& patientId)
{
    if (!RecordFacade::IsAttachmentOf(file, patientId))
        return OpenAction::Refuse;
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QStringLiteral("vm11d"))
        return OpenAction::OpenDiet;
    static const QStringList programs{
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("lnk"),
        QStringLiteral("url"), QStringLiteral("ps1"), QStringLiteral("vbs"), QStringLiteral("vbe"),
        QStringLiteral("js"),  QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"),
        QStringLiteral("hta"), QStringLiteral("cpl"), QStringLiteral("jar"), QStringLiteral("sh"),
        QStringLiteral("py"),  QStringLiteral("pl"),  QStringLiteral("app"), QStringLiteral("desktop"),
        QStringLiteral("reg"), QStringLiteral("dll"),
    };
    return programs.contains(ext) || ext.isEmpty() ? OpenAction::OpenFolder : OpenAction::OpenFile;
}

QString DeletionDetails(const QList<QPair<QString, QString>>& labelsAndValues)
{
    QStringList parts;
    for (const auto& [label, value] : labelsAndValues) {
        QString v = value;
        v.replace(QStringLiteral("\r\n"), QStringLiteral("; ")).replace(u'\n', QStringLiteral("; ")).replace(u'\r', QStringLiteral("; "));
        parts << label + QStringLiteral(": ") + v;
    }
    return parts.join(QStringLiteral("   "));
}

QString ProposedName(const QString& base, const QString& ext, const std::function<bool(const QString& nameWithExt)>& exists)
{
    const bool bareTaken = exists(base + ext);
    int n = bareTaken ? 2 : 1;
    while (exists(base + u' ' + QString::number(n) + ext) && n < 100000)
        ++n;
    if (!bareTaken && n == 1)
        return base;
    return base + u' ' + QString::number(n);
}

} // namespace PatientLists
