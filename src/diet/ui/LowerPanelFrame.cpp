#include "diet/ui/LowerPanelFrame.h"

#include "diet/ui/DietFilesPanel.h"
#include "diet/ui/PanelResizeBar.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QVBoxLayout>

#include <algorithm>

LowerPanelFrame::LowerPanelFrame(TFrmMainABS& window, QWidget* parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("PnlAbajo"));
    setFixedHeight(std::clamp(window.layout.PnlAbajoHeight, TFrmMainABS::PnlAbajoMin, TFrmMainABS::PnlAbajoMax));
    setVisible(window.layout.PnlAbajoVisible);
    setAutoFillBackground(true);
    setPalette(QPalette(QColor(0xE8, 0xEC, 0xF0)));
    auto* bottomEdge = new QVBoxLayout(this);
    bottomEdge->setContentsMargins(0, 0, 0, 0);
    bottomEdge->setSpacing(0);
    auto* barraAbajo = new PanelResizeBar(Qt::Vertical, this);
    m_barra = barraAbajo;
    m_barra->setObjectName(QStringLiteral("BarraResizePnlAbajo"));
    // Dragging up heightens the panel.
    barraAbajo->onDrag = [this](int dy) { SetAlto(height() - dy); };
    barraAbajo->onRelease = [this] {
        m_window.SetLayout(true);
        m_window.RepintarMargenes();
    };
    bottomEdge->addWidget(m_barra);
    // The view button at the top left; the view fills the rest with the same
    // margin all round.
    constexpr int margin = 4;
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(margin, 0, margin, margin);
    bottom->setSpacing(margin);
    bottomEdge->addLayout(bottom, 1);
    m_lista = new PaintedImageButton(QStringLiteral("BtnLista"), this);
    m_lista->setProperty("hintSource", QStringLiteral("Ver..."));
    m_lista->SetHint(window.Tra(QStringLiteral("Ver...")));
    m_lista->IconName = QStringLiteral("Ojo");
    m_lista->setFixedSize(130, 28);
    window.botones.insert(m_lista->objectName(), m_lista);
    connect(m_lista, &PaintedImageButton::clicked, this, [this] { BtnListaClick(true); });
    bottom->addWidget(m_lista, 0, Qt::AlignLeft);
    m_dietas = new DietFilesPanel(window, this);
    m_dietas->hide();
    bottom->addWidget(m_dietas, 1);
    BtnListaClick(false);
}

void LowerPanelFrame::SetAlto(int height)
{
    setFixedHeight(std::clamp(height, TFrmMainABS::PnlAbajoMin, TFrmMainABS::PnlAbajoMax));
    m_window.layout.PnlAbajoHeight = this->height();
}

QList<DietWindow::LowerView> LowerPanelFrame::VistasInferiores() const
{
    // The lists of groups and recipes and the distribution chart are not
    // part of this window yet: their entries show disabled.
    using V = DietWindow::LowerView;
    return {V{m_window.Tra(QStringLiteral("Grupos")), false},
            V{m_window.Tra(QStringLiteral("Recetas del Grupo Actual")), false},
            V{m_window.Tra(QStringLiteral("Gráfico Reparto Dieta")), false},
            V{m_window.Tra(QStringLiteral("Dietas")), true}};
}

void LowerPanelFrame::BtnListaClick(bool bySender)
{
    const QList<DietWindow::LowerView> vistas = VistasInferiores();
    ShellContext* context = m_window.context();
    int eleccion = 0;
    if (bySender) {
        if (m_lista->BtnState == PaintedButtonState::Disabled)
            return;
        QStringList items;
        QList<bool> enabled;
        for (const auto& v : vistas) {
            items << v.name;
            enabled << v.available;
        }
        eleccion = m_window.ElegirEnMenu(m_window.Tra(QStringLiteral("Ver")) + QStringLiteral("..."), items, enabled,
                                         m_lista);
        if (eleccion < 1 || eleccion > vistas.size() || !vistas[eleccion - 1].available)
            return;
        if (context)
            context->appIni().WriteInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), eleccion);
    } else {
        eleccion = context ? context->appIni().ReadInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), 5) : 5;
    }
    // A saved view that this panel cannot show falls back to the first one
    // it can; the saved choice itself stays for a later run.
    eleccion = DietWindow::VistaInferiorMostrable(eleccion, vistas);
    m_vistaInferior = eleccion;
    m_dietas->hide();
    if (eleccion == 4) {
        m_lista->SetHint(m_window.Tra(QStringLiteral("Dietas")));
        m_dietas->show();
        m_dietas->ImaBitmapResize();
    } else {
        m_lista->SetHint(m_window.Tra(QStringLiteral("Ver...")));
    }
    m_lista->RepaintButton();
}
