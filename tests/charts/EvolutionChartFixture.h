#pragma once
// A small evolution chart set up for tests: fixed-width text metrics (a
// 10-point character is 6.67 pixels wide, a line 13.33 high), plain date
// texts instead of the dictionary, a fixed today, and a record store held
// in memory with the facade's list rules (text contains, ordered by an item).

#include "charts/GraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <map>
#include <memory>

class FakeRecordSource : public FuenteRegistrosEvolutivo
{
public:
    std::map<qint64, QString> records;
    int reads = 0;

    void add(qint64 id, const QString& text) { records[id] = text; }

    QString GetList(qint64 desde, qint64 hasta, const QString& con, const QString& orden) override
    {
        std::vector<std::pair<double, qint64>> rows;
        for (const auto& [id, text] : records)
            if (id >= desde && id <= hasta && text.contains(con, Qt::CaseInsensitive))
                rows.push_back({GetRegFloat(text, orden), id});
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QString list;
        for (const auto& row : rows)
            list += QLatin1Char('|') + QString::number(row.second);
        return list.isEmpty() ? QString() : list + QLatin1Char('|');
    }
    QString GetReg(const QString& id) override
    {
        ++reads;
        const auto it = records.find(id.toLongLong());
        return it == records.end() ? QString() : it->second;
    }
};

inline TDateTime Day(int y, int m, int d)
{
    return FromQDate(QDate(y, m, d));
}

inline TDateTime At(int y, int m, int d, int h, int min = 0)
{
    return Day(y, m, d) + (h * 60 + min) / 1440.0;
}

// A patient record of the patient "7" with the items given ("|Peso:80|").
inline QString PatientRecord(TDateTime fecha, const QString& items, const QString& patient = QStringLiteral("7"))
{
    QString reg = QStringLiteral("|Ref:") + patient + items;
    if (!reg.endsWith(QLatin1Char('|')))
        reg += QLatin1Char('|');
    SetRegFloat(reg, QStringLiteral("Fecha"), fecha);
    return reg;
}

inline void PrepareChart(GraficoEvolutivo& g, QSize size = QSize(616, 218))
{
    g.Metricas = std::make_shared<FixedFontMetrics>();
    g.Tra = [](const QString& t) { return t; };
    g.TraFecha = [](const QString& f, TDateTime d) { return FormatDateTime(f, d); };
    g.Hoy = [] { return Day(2025, 6, 1); };
    g.Tamano = size;
    g.IdPaciente = QStringLiteral("7");
    g.ColorImagen = QColor(Qt::white);
    g.ColorFondo = QColor(Qt::white);
    g.ColorLinea = QColor(0, 0, 128);
}

// A style of the type with the series given as (item, text, colour).
struct SerieDeEstilo
{
    const char* campo;
    const char* texto;
    int color;
    const char* unidad = "kg";
};

inline QString Estilo(int tipo, std::initializer_list<SerieDeEstilo> series, int escalaH = 0, int escalaV = 0,
                      const QString& titulo = QStringLiteral("Evolución"))
{
    QString e;
    SetRegStr(e, QStringLiteral("CbxTipoDeGrafico"), QString::number(tipo));
    SetRegStr(e, QStringLiteral("TxtTitulo"), titulo);
    SetRegStr(e, QStringLiteral("CbxEscalaHorizontal"), QString::number(escalaH));
    SetRegStr(e, QStringLiteral("CbxEscalaVertical"), QString::number(escalaV));
    int n = 1;
    for (const SerieDeEstilo& s : series) {
        const QString k = QString::number(n++);
        SetRegStr(e, QStringLiteral("Campo_") + k, QString::fromUtf8(s.campo));
        SetRegStr(e, QStringLiteral("Texto_") + k, QString::fromUtf8(s.texto));
        SetRegStr(e, QStringLiteral("Unidad_") + k, QString::fromUtf8(s.unidad));
        SetRegStr(e, QStringLiteral("Color_") + k, QString::number(s.color));
    }
    return e;
}
