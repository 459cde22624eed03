/*
 * Answers the painters by reading the page model and the element at each call, so a change in
 * either shows at once. The page, the element and the environment are all held by reference and
 * must outlive this object.
 */
#include "filepage/PageChartContext.h"

#include "filepage/PageModel.h"

PageChartContext::PageChartContext(PageModel& page, const PageElement& element, const QSize& size, int topMargin,
                                   int pxFinalTitulo, const PageChartEnv& env)
    : m_page(page), m_element(element), m_size(size), m_topMargin(topMargin), m_pxFinalTitulo(pxFinalTitulo),
      m_env(env)
{
}

QString PageChartContext::LabelText() const
{
    return m_element.label.join(QStringLiteral("\r\n"));
}

int PageChartContext::LocalTabOrder() const
{
    return m_page.tabOrderOf(m_element.name);
}

QString PageChartContext::ElementName() const
{
    return m_element.name;
}

QString PageChartContext::HelpKeyword() const
{
    return m_element.helpKeyword;
}

int PageChartContext::EscalaPixeles(int pixels) const
{
    // A factor of zero or less counts as 1 here, without being written back to the page.
    return pixels * (m_page.FactorDeEscalaDeGraficos > 0 ? m_page.FactorDeEscalaDeGraficos : 1);
}

bool PageChartContext::ModoCompacto() const
{
    return m_page.ModoCompacto;
}

void PageChartContext::AgregaZona(const QRect& rect, int localTabOrder, int id, const QString& hint)
{
    // The handler wins even when registrarZonas is off, and gets no tab order or id.
    if (m_env.zonas)
        m_env.zonas(rect.normalized(), hint);
    else if (m_env.registrarZonas)
        m_page.AgregaZona(rect, localTabOrder, id, hint);
}

void PageChartContext::AgregaZonaConExtra(const QRect& rect, int localTabOrder, const QRect& extra, int id,
                                          const QString& hint)
{
    // With a handler set, the extra rectangle is dropped as well.
    if (m_env.zonas)
        m_env.zonas(rect.normalized(), hint);
    else if (m_env.registrarZonas)
        m_page.AgregaZonaConExtra(rect, localTabOrder, extra, id, hint);
}
