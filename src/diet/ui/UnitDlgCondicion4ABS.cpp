#include "diet/ui/UnitDlgCondicion4ABS.h"

#include "diet/PremiseRules.h"

#include "core/ProcessHooks.h"
#include "platform/canvas/Canvas.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

TDlgCondicion4ABS::TDlgCondicion4ABS(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgCondicion4ABS"));
    setWindowTitle(QStringLiteral("Editor de Condiciones y Repartos"));
    auto* layout = new QVBoxLayout(Client);
    layout->setContentsMargins(16, 16, 16, 8);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->setMinimumSize(267, 120);
    layout->addWidget(Fpt);
    Fpt->OnPaint = [this](FramePaint32Page&) { paintBody(); };
    Fpt->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        const tZona* zona = frame.HoveredZone();
        if (zona)
            ClickZona(zona->Id);
    };
    BtnQuitar = new PaintedImageButton(QStringLiteral("BtnQuitar"), ImaBottom);
    BtnQuitar->setToolTip(QStringLiteral("Quitar"));
    BottomLayout()->insertWidget(0, BtnQuitar);
    connect(BtnQuitar, &PaintedImageButton::clicked, this, &TDlgCondicion4ABS::BtnQuitarClick);
    BtnOK->setToolTip(QStringLiteral("Guardar"));
    BtnCancelar->setToolTip(QStringLiteral("Cancelar"));
    resize(299, 340);
}

void TDlgCondicion4ABS::Preparar()
{
    setWindowTitle(Tra(QStringLiteral("Editor de Condiciones y Repartos")));
    if (cargaNutriente)
        cargaNutriente(LocalCCA.Nut);
    Premises::EditorPrepareNutrient(LocalCCA.Nut, LocalCCA.EsRepartoDias());
    m_fitted = false;
    Fpt->ImaBitmapResize();
}

void TDlgCondicion4ABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    Preparar();
}

void TDlgCondicion4ABS::paintBody()
{
    auto tra = [this](const QString& s) { return Tra(s); };
    // The body writes at 10 points whatever unit the dialog's font was given in.
    QFont font = Fpt->FrameFont;
    font.setPointSize(10);
    Fpt->FrameFont = font;
    if (Canvas* canvas = Fpt->CurrentCanvas())
        canvas->setFont(font);
    const char* title = LocalCCA.EsRepartoDias()      ? "Reparto Días"
                        : LocalCCA.EsRepartoComidas() ? "Reparto Comidas"
                                                      : "Condición";
    Fpt->WriteTitle(Tra(QString::fromUtf8(title)));
    Fpt->NewLine(0.5);
    Fpt->WriteField(Tra(QStringLiteral("Nutriente")) + QStringLiteral(": "),
                    LocalCCA.Nut.Nombre.isEmpty() ? QStringLiteral("- - - - - - - - - - -") : LocalCCA.Nut.Nombre,
                    Premises::EditorZoneNutrient);
    Fpt->NewLine(1.5);
    auto meal = nombreComida ? nombreComida : [](int k) { return QString::number(k + 1); };
    auto day = nombreDia ? nombreDia : [](int d) { return QString::number(d + 1); };
    for (const Premises::EditorField& f : Premises::EditorFields(LocalCCA, dias, comidasEnUso, meal, day, tra)) {
        Fpt->WriteField(f.label + QStringLiteral(": "), f.value, f.zone);
        Fpt->NewLine();
    }
    if (!m_fitted) {
        m_fitted = true;
        const int grow = Fpt->PageLength() + 10 - Fpt->height();
        if (grow > 0)
            QTimer::singleShot(0, this, [this, grow] { resize(width(), height() + grow); });
    }
}

void TDlgCondicion4ABS::ClickZona(int zone)
{
    if (zone == Premises::EditorZoneNutrient) {
        if (elegirNutriente) {
            if (const std::optional<int> id = elegirNutriente()) {
                LocalCCA.Nut.Id = *id;
                if (cargaNutriente)
                    cargaNutriente(LocalCCA.Nut);
                Premises::EditorPrepareNutrient(LocalCCA.Nut, LocalCCA.EsRepartoDias());
            }
        }
    } else if (zone == Premises::EditorZoneMin || zone == Premises::EditorZoneMax
               || zone >= Premises::EditorZoneTarget) {
        QString caption;
        double value = 0;
        if (zone == Premises::EditorZoneMin) {
            caption = Tra(QStringLiteral("Valor Mínimo"));
            value = LocalCCA.Min;
        } else if (zone == Premises::EditorZoneMax) {
            caption = Tra(QStringLiteral("Valor Máximo"));
            value = LocalCCA.Max;
        } else {
            const int i = zone - Premises::EditorZoneTarget;
            const bool days = LocalCCA.EsRepartoDias();
            caption = days ? (nombreDia ? nombreDia(i) : QString()) : (nombreComida ? nombreComida(i) : QString());
            value = days ? LocalCCA.RepDia[std::min(i, DistributionDayCount - 1)]
                         : LocalCCA.RepCom[std::min(i, MealSlotCount - 1)];
        }
        if (ajustaValor && ajustaValor(0, LocalCCA.Nut.FinEscala, value, caption))
            Premises::EditorSetValue(LocalCCA, zone, value);
    }
    Fpt->ImaBitmapResize();
}

void TDlgCondicion4ABS::BtnOKClick()
{
    if (!Premises::EditorAccept(LocalCCA)) {
        CallBeep();
        CallMessageDlgChoice(windowTitle(), Tra(QStringLiteral("ERROR. Debe seleccionar un nutriente.")),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        return;
    }
    TPatronDlg2::BtnOKClick();
}

void TDlgCondicion4ABS::BtnQuitarClick()
{
    done(ModalQuitar);
}
