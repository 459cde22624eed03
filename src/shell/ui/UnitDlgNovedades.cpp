#include "shell/ui/UnitDlgNovedades.h"

#include "platform/canvas/Canvas.h"
#include "platform/desktop/DesktopShell.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

TDlgNovedades::TDlgNovedades(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgNovedades"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(520, 380);
    auto* layout = new QVBoxLayout(Client);
    layout->setContentsMargins(8, 8, 8, 8);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    layout->addWidget(Fpt);
    CbxNoMostrarMas = new QCheckBox(Client);
    CbxNoMostrarMas->setObjectName(QStringLiteral("CbxNoMostrarMas"));
    BottomLayout()->insertWidget(0, CbxNoMostrarMas);
    BtnAyuda->hide();

    Fuentes = [this] { return NewsSources::Read(m_context.appIni(), QCoreApplication::applicationDirPath()); };
    AbrirEnlace = [](const QString& link) { return os::OpenWithDefaultProgram(link); };
    Fpt->OnPaint = [this](FramePaint32Page& page) { Pintar(page); };
    Fpt->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        if (const tZona* zona = frame.HoveredZone())
            AbrirNovedad(zona->Id);
    };
    TraducirSiCambioIdioma();
    FormCreate();
}

void TDlgNovedades::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(QStringLiteral("Novedades en el Programa")));
    TraHints(BtnOK, QStringLiteral("Cerrar"));
    HelpKeyword = QStringLiteral("Salir");
    TraHints(BtnCancelar, QStringLiteral("Marcar todo como visto"));
    CbxNoMostrarMas->setText(u' ' + Tra(QStringLiteral("No mostrar esta ventana al iniciar.")));
}

void TDlgNovedades::LlenarListaDeNovedades()
{
    Lista.Llenar(Fuentes(), m_context.session().NombreUsuario, m_context.appIni());
    BtnCancelar->setEnabled(Lista.HayNovedadesSinVer);
    BtnCancelar->update();
    Fpt->ImaBitmapResize();
}

void TDlgNovedades::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    CbxNoMostrarMas->setChecked(!m_context.settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades);
}

void TDlgNovedades::Pintar(FramePaint32Page& page)
{
    // The list writes at 10 points whatever unit the dialog's font was given in.
    QFont font = page.FrameFont;
    font.setPointSize(10);
    page.FrameFont = font;
    if (Canvas* canvas = page.CurrentCanvas())
        canvas->setFont(font);
    for (int pass = 1; pass <= 2; ++pass) {
        bool wrote = false;
        for (int i = 0; i < Lista.ArrayNovedades.size(); ++i) {
            const tNovedad& item = Lista.ArrayNovedades[i];
            if (item.YaVisto != (pass == 2))
                continue;
            if (!wrote) {
                page.WriteTitle(Tra(pass == 1 ? QStringLiteral("Novedades no visualizadas")
                                               : QStringLiteral("Novedades ya visualizadas")));
                page.NewLine(0.5);
                wrote = true;
            }
            page.WriteField(QStringLiteral("  "), u' ' + Tra(item.Texto) + u' ', i);
            page.NewLine(1.5);
        }
        if (pass == 1 && wrote)
            page.NewLine(1.5);
    }
}

void TDlgNovedades::AbrirNovedad(int index)
{
    if (index < 0 || index >= Lista.ArrayNovedades.size())
        return;
    // Only the addresses and the guide the list admitted are opened.
    if (!Lista.MayOpen(index))
        return;
    AbrirEnlace(Lista.ArrayNovedades[index].Link);
    Lista.MarcarVisto(index, m_context.appIni());
    Fpt->ImaBitmapResize();
}

void TDlgNovedades::BtnCancelarClick()
{
    Lista.MarcarTodo(m_context.appIni());
    TPatronDlg2::BtnCancelarClick();
}

void TDlgNovedades::done(int result)
{
    bool& setting = m_context.settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades;
    const bool noMostrar = CbxNoMostrarMas->isChecked();
    if (noMostrar == setting) {
        setting = !noMostrar;
        m_context.settings().Grabar();
    }
    TPatronDlg2::done(result);
}

namespace {
struct NovedadesWindow
{
    QPointer<TDlgNovedades> dialog;
};
} // namespace

TDlgNovedades& DlgNovedadesOf(ShellContext& context, QWidget* owner)
{
    NovedadesWindow& w = context.moduleTable<NovedadesWindow>();
    if (!w.dialog)
        w.dialog = new TDlgNovedades(context, owner);
    return *w.dialog;
}

bool MuestraNovedadesAlIniciar(ShellContext& context, QWidget* owner)
{
    if (!context.settings().Live().Ajustes.BtnChkAlIniciarMostrarNovedades)
        return false;
    TDlgNovedades& dlg = DlgNovedadesOf(context, owner);
    dlg.LlenarListaDeNovedades();
    if (!dlg.HayNovedadesSinVer())
        return false;
    dlg.ColocaSegunControl(nullptr, TAlign::alRight);
    dlg.exec();
    return true;
}

void VerNovedades(ShellContext& context, QWidget* owner, QWidget* button)
{
    TDlgNovedades& dlg = DlgNovedadesOf(context, owner);
    dlg.ColocaSegunControl(button, TAlign::alRight);
    dlg.LlenarListaDeNovedades();
    dlg.Fpt->SetOffset(0);
    dlg.Fpt->ImaBitmapResize();
    dlg.exec();
}
