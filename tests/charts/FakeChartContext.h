/*
 * Lets chart code run without a page behind it: a test sets the public fields, and the getters
 * answer from them at each call. Two kinds of call leave a trace to check afterwards, Tra in
 * translated and the zone calls in zones. Nothing here clears either list, so a context used for a
 * second drawing still holds the entries of the first.
 */
#pragma once
// A chart context over plain fields, for the chart tests: the label, the
// sizes, the page switches, a patient state and the hot zones added.

#include "charts/ChartContext.h"
#include "shell/PatientPageState.h"

#include <QStringList>

#include <vector>

struct RecordedZone
{
    QRect rect;
    int localTabOrder = 0;
    int id = 0;
    QString hint;
    // Stays a null rectangle for a zone added through AgregaZona.
    QRect extra;
};

class FakeChartContext : public ChartContext
{
public:
    QStringList label;
    QSize size{469, 92};
    int topMargin = 25;
    int pxFinalTitulo = 120;
    int tabOrder = 7;
    QString name = QStringLiteral("PtTest");
    QString helpKeyword;
    int factor = 1;
    QColor pageColour = Qt::white;
    bool vivos = false;
    bool compacto = true;
    bool tipo2 = true;
    QString grafico;
    PatientPageState state;
    ChartSettings settings;
    double altura = 0;
    ThermometerMarks marks;
    QStringList translated; // every key passed through Tra
    std::vector<RecordedZone> zones;

    // The separator goes between lines only, so an empty list gives an empty text.
    QString LabelText() const override { return label.join(QStringLiteral("\r\n")); }
    QSize Size() const override { return size; }
    int TopMargin() const override { return topMargin; }
    int PxFinalTitulo() const override { return pxFinalTitulo; }
    int LocalTabOrder() const override { return tabOrder; }
    QString ElementName() const override { return name; }
    QString HelpKeyword() const override { return helpKeyword; }
    // A factor of zero or less counts as 1; with a factor of 3, 10 pixels become 30.
    int EscalaPixeles(int pixels) const override { return pixels * (factor > 0 ? factor : 1); }
    QColor PageColour() const override { return pageColour; }
    bool ColoresVivos() const override { return vivos; }
    bool ModoCompacto() const override { return compacto; }
    bool TermometroTipo2() const override { return tipo2; }
    QString GraficoEnInforme() const override { return grafico; }
    const PatientPageState& State() const override { return state; }
    QString Tra(const QString& key) override
    {
        translated << key;
        return key;
    }
    void AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& hint) override
    {
        zones.push_back({rect, localTabOrder, id, hint, QRect()});
    }
    void AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id,
                            const QString& hint) override
    {
        // The braces fill RecordedZone by position, so id goes before extra although the
        // parameters come in the other order.
        zones.push_back({rect, localTabOrder, id, hint, extra});
    }
    ChartSettings Settings() const override { return settings; }
    double AlturaMasReciente() const override { return altura; }
    QColor ColorTexto() const override { return Qt::black; }
    QColor ColorTitulo() const override { return QColor(24, 62, 104); }
    // Points at the member itself, so what the caller writes can be read in marks afterwards.
    ThermometerMarks* Marcas() override { return &marks; }
};
