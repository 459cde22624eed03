#pragma once
// A small banded report for tests and benchmarks: a patient list grouped by
// room, with a title, a page header, a group header and footer per room and
// a page footer "Página [Page#] de [TotalPages#]".

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportModel.h"

#include <QString>

#include <memory>

struct PatientListReport
{
    dataset::DataSet patients;
    report::Report report;
    report::Band* title = nullptr;
    report::Band* header = nullptr;
    report::Band* roomHeader = nullptr;
    report::Band* roomFooter = nullptr;
    report::Band* row = nullptr;
    report::Band* footer = nullptr;

    // rooms[i] patients in room 101 + i, named "Paciente <n>" in order.
    explicit PatientListReport(const std::vector<int>& rooms)
    {
        patients.addFieldDef(QStringLiteral("Habitacion"), dataset::FieldType::String, 10);
        patients.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 60);
        patients.addFieldDef(QStringLiteral("Notas"), dataset::FieldType::String, 200);
        patients.createDataSet();
        int number = 0;
        for (size_t room = 0; room < rooms.size(); ++room)
            for (int i = 0; i < rooms[room]; ++i) {
                patients.append();
                patients.fieldByName(u"Habitacion").setAsString(QString::number(101 + int(room)));
                patients.fieldByName(u"Nombre").setAsString(QStringLiteral("Paciente %1").arg(++number));
                patients.fieldByName(u"Notas").setAsString(QStringLiteral("Dieta blanda"));
                patients.post();
            }
        report.registerDataSet(QStringLiteral("Pacientes"), &patients);

        report::ReportPage& page = report.addPage(QStringLiteral("Lista"));
        const qreal width = page.printableRect().width();
        title = &page.addBand(report::BandKind::ReportTitle, QStringLiteral("Titulo"), 30);
        auto& titleMemo = title->addMemo(QStringLiteral("MemoTitulo"), QRectF(0, 0, width, 30), QStringLiteral("Lista de pacientes"));
        titleMemo.font.setPointSize(16);
        titleMemo.font.setBold(true);
        header = &page.addBand(report::BandKind::PageHeader, QStringLiteral("Cabecera"), 20);
        header->addMemo(QStringLiteral("MemoCentro"), QRectF(0, 0, width / 2, 18), QStringLiteral("[Centro]"));
        auto& pageMemo = header->addMemo(QStringLiteral("Memo1"), QRectF(width / 2, 0, width / 2, 18),
                                         QStringLiteral("Página [Page#] de [TotalPages#]"));
        pageMemo.alignment = Qt::AlignRight | Qt::AlignTop;
        header->addLine(QStringLiteral("Raya"), QRectF(0, 19, width, 0));

        roomHeader = &page.addBand(report::BandKind::GroupHeader, QStringLiteral("GrupoHabitacion"), 24);
        roomHeader->condition = QStringLiteral("[Pacientes.\"Habitacion\"]");
        roomHeader->keepWithData = true;
        roomHeader->outlineText = QStringLiteral("Habitación [Pacientes.\"Habitacion\"]");
        auto& roomMemo = roomHeader->addMemo(QStringLiteral("MemoHabitacion"), QRectF(0, 4, width, 18),
                                             QStringLiteral("Habitación [Pacientes.\"Habitacion\"]"));
        roomMemo.font.setBold(true);
        roomMemo.fill = QColor(230, 236, 245);

        row = &page.addBand(report::BandKind::MasterData, QStringLiteral("Paciente"), 18);
        row->dataSet = &patients;
        row->stretch = true;
        row->groups.push_back(roomHeader);
        row->addMemo(QStringLiteral("MemoLinea"), QRectF(0, 0, 40, 18), QStringLiteral("[Line]."));
        row->addMemo(QStringLiteral("MemoNombre"), QRectF(40, 0, 260, 18), QStringLiteral("[Pacientes.\"Nombre\"]"));
        auto& notes = row->addMemo(QStringLiteral("MemoNotas"), QRectF(300, 0, width - 300, 18),
                                   QStringLiteral("[Pacientes.\"Notas\"]"));
        notes.stretch = true;

        roomFooter = &page.addBand(report::BandKind::GroupFooter, QStringLiteral("PieHabitacion"), 20);
        roomFooter->addMemo(QStringLiteral("MemoCuenta"), QRectF(0, 0, width, 18), QStringLiteral("Pacientes: [Line]"));
        roomHeader->groupFooter = roomFooter;

        footer = &page.addBand(report::BandKind::PageFooter, QStringLiteral("Pie"), 22);
        footer->addLine(QStringLiteral("RayaPie"), QRectF(0, 1, width, 0));
        footer->addMemo(QStringLiteral("MemoCopyright"), QRectF(0, 3, width / 2, 18), QStringLiteral("[TextoCopyright]"));
        auto& pageNumber = footer->addMemo(QStringLiteral("MemoPagina"), QRectF(width / 2, 3, width / 2, 18),
                                           QStringLiteral("Página [Page#] de [TotalPages#]"));
        pageNumber.alignment = Qt::AlignRight | Qt::AlignTop;

        report.setVariable(QStringLiteral("Centro"), QStringLiteral("Centro Dietético Sur - Dra. Ana Gil"));
        report.setVariable(QStringLiteral("TextoCopyright"), QStringLiteral("Clínica de nutrición"));
    }
};
