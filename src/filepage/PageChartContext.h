#pragma once
// The chart painters' view of one page element (`ChartContext`): the
// element's label, size and title band from the page model, the hot zones
// going to the page model's zone list, and the page's settings, state and
// translation given by the page.

#include "charts/ChartContext.h"

#include <functional>

class PageModel;
struct PageElement;

struct PageChartEnv
{
    const PatientPageState* state = nullptr;
    ChartSettings settings;
    QColor pageColour = Qt::white;
    bool coloresVivos = false;
    QString graficoEnInforme;
    int pageFontSize = 10;
    std::function<QString(const QString&)> tra;
    std::function<double()> altura;
    // Off when an element is painted again over the zones it already gave
    // (a hover frame), so that the zone list does not grow.
    bool registrarZonas = true;
    // Set: the zones go here instead of the page (a chart painted for the
    // zoom dialog keeps its own).
    std::function<void(const QRect& rect, const QString& hint)> zonas;
};

class PageChartContext : public ChartContext
{
public:
    PageChartContext(PageModel& page, const PageElement& element, const QSize& size, int topMargin,
                     int pxFinalTitulo, const PageChartEnv& env);

    QString LabelText() const override;
    QSize Size() const override { return m_size; }
    int TopMargin() const override { return m_topMargin; }
    int PxFinalTitulo() const override { return m_pxFinalTitulo; }
    int LocalTabOrder() const override;
    QString ElementName() const override;
    QString HelpKeyword() const override;
    int EscalaPixeles(int pixels) const override;
    QColor PageColour() const override { return m_env.pageColour; }
    bool ColoresVivos() const override { return m_env.coloresVivos; }
    bool ModoCompacto() const override;
    bool TermometroTipo2() const override { return true; }
    QString GraficoEnInforme() const override { return m_env.graficoEnInforme; }
    const PatientPageState& State() const override { return *m_env.state; }
    QString Tra(const QString& key) override { return m_env.tra ? m_env.tra(key) : key; }
    void AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& hint) override;
    void AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id,
                            const QString& hint) override;
    ChartSettings Settings() const override { return m_env.settings; }
    double AlturaMasReciente() const override { return m_env.altura ? m_env.altura() : 0; }
    int PageFontSize() const override { return m_env.pageFontSize; }

private:
    PageModel& m_page;
    const PageElement& m_element;
    QSize m_size;
    int m_topMargin;
    int m_pxFinalTitulo;
    const PageChartEnv& m_env;
};
