// The bank editor window beside the element import: "Importar..." opens or
// hides it and slides the editor to make room or back.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/UnitDlgAdquirirABS.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

using namespace BankEditor;

void TDlgPersonalizarABS::BtnImportarClick(bool desdeElBoton)
{
    if (BtnImportar->BtnState == PaintedButtonState::Disabled)
        return;
    // The element import opens beside the editor, without modality, and
    // keeps its state between openings.
    auto* dlg = findChild<TDlgAdquirirABS*>();
    if (!dlg) {
        dlg = new TDlgAdquirirABS(m_context, *m_motor, this);
        dlg->bancoDelEditor = [this] { return m_motor->UltimoBancoCargado; };
        dlg->alEditarDesdeAqui = [this](bool editando) { EditandoDesdeDlgAdquirir = editando; };
        dlg->alCambiarTabla = [this](AdquirirABS::tTipoElemento tipo) {
            static const QMap<AdquirirABS::tTipoElemento, Pestana> pestanas{
                {AdquirirABS::teIngrediente, Pestana::Ing}, {AdquirirABS::teReceta, Pestana::Rec},
                {AdquirirABS::teEquivalencia, Pestana::Equ}, {AdquirirABS::teFamilia, Pestana::Fam},
                {AdquirirABS::tePalabra, Pestana::Pal},      {AdquirirABS::teAlergenico, Pestana::Ale},
                {AdquirirABS::teGrupo, Pestana::Gru},        {AdquirirABS::teSit, Pestana::Sit}};
            if (pestanas.contains(tipo))
                BtnClick(pestanas.value(tipo));
        };
        dlg->alTerminarProceso = [this] {
            SetModificado(m_motor->Modificado());
            BtnClick(m_pestana);
            BtnImportarClick(false);
        };
    }
    if (m_deslizar)
        m_deslizar->stop();
    if (dlg->isVisible() || !desdeElBoton) {
        // Closing: the import window goes and the editor slides back.
        dlg->hide();
        deslizaA(LeftAntesDeAdquirir, 80, [this] {
            move(LeftAntesDeAdquirir, y());
            resize(WidthAntesDeAdquirir, height());
        });
        return;
    }
    LeftAntesDeAdquirir = x();
    WidthAntesDeAdquirir = width();
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    if (area.width() - dlg->width() - 20 < width())
        resize(qMax(minimumWidth(), area.width() - dlg->width() - 20), height());
    dlg->setMinimumHeight(height());
    dlg->resize(dlg->width(), height());
    auto coloca = [this, dlg] { dlg->move(frameGeometry().right() + 1, frameGeometry().top()); };
    coloca();
    dlg->show();
    dlg->raise();
    const int objetivo = area.left() + (area.width() - dlg->frameGeometry().width() - frameGeometry().width()) / 2;
    deslizaA(objetivo, 40, coloca);
}

// Moves the editor towards `objetivo` a quarter of the way at a time, one
// step every `ms`; `alFinal` runs after the last step (and after each one).
void TDlgPersonalizarABS::deslizaA(int objetivo, int ms, const std::function<void()>& alFinal)
{
    if (!m_deslizar) {
        m_deslizar = new QTimer(this);
        m_deslizar->setSingleShot(false);
    }
    m_deslizar->stop();
    m_deslizar->disconnect();
    m_deslizar->setInterval(ms);
    connect(m_deslizar, &QTimer::timeout, this, [this, objetivo, alFinal] {
        const int left = x();
        int nuevo = (left + 3 * objetivo) / 4;
        bool fin = std::abs(left - objetivo) <= 1 || nuevo == left;
        if (fin)
            nuevo = objetivo;
        if (nuevo < 0) {
            nuevo = 0;
            fin = true;
        }
        move(nuevo, y());
        if (alFinal)
            alFinal();
        if (fin)
            m_deslizar->stop();
    });
    m_deslizar->start();
}
