#include "uikit/ui/UnitDlgValor.h"

#include "uikit/NumberEntry.h"

#include "core/NumberText.h"
#include "core/ProcessHooks.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

TDlgValor::TDlgValor(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgValor"));
    setWindowTitle(QStringLiteral("Valor..."));
    HelpContext = 1099;
    GuardarTamanoAlSalir = false;
    resize(209, 275 + 44);

    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(12, 8, 12, 4);
    Txt = new QLineEdit(Client);
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setFrame(false);
    Txt->setMaxLength(NumberEntry::MaxLength);
    Txt->setFixedWidth(185);
    Txt->installEventFilter(this);
    Enter2ok(Txt); // Enter in the edit line saves, as the OK button
    column->addWidget(Txt);

    auto* row = new QHBoxLayout;
    Tbr = new QSlider(Qt::Vertical, Client);
    Tbr->setObjectName(QStringLiteral("Tbr"));
    Tbr->setFixedHeight(177);
    Tbr->setInvertedAppearance(true); // the minimum at the top
    Tbr->installEventFilter(this);
    row->addWidget(Tbr);
    Panel1 = new QWidget(Client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* keys = new QGridLayout(Panel1);
    keys->setSpacing(2);
    keys->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(QString::number(i + 1), Panel1);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setFixedSize(41, 41);
        b->setFocusPolicy(Qt::NoFocus);
        keys->addWidget(b, i / 3, i % 3);
        Buttons[i] = b;
        connect(b, &QPushButton::clicked, this, [this, b] { digitClick(b->text()); });
    }
    auto* clear = new QPushButton(QStringLiteral("CLEAR"), Panel1);
    clear->setObjectName(QStringLiteral("Button10"));
    clear->setFixedSize(84, 41);
    clear->setFocusPolicy(Qt::NoFocus);
    keys->addWidget(clear, 3, 0, 1, 2);
    connect(clear, &QPushButton::clicked, this, [this] { Txt->clear(); });
    Buttons[9] = clear;
    auto* zero = new QPushButton(QStringLiteral("0"), Panel1);
    zero->setObjectName(QStringLiteral("Button11"));
    zero->setFixedSize(41, 41);
    zero->setFocusPolicy(Qt::NoFocus);
    keys->addWidget(zero, 3, 2);
    connect(zero, &QPushButton::clicked, this, [this, zero] { digitClick(zero->text()); });
    Buttons[10] = zero;
    row->addWidget(Panel1);
    row->addStretch(1);
    column->addLayout(row);
    LblAviso = new QLabel(Client);
    LblAviso->setObjectName(QStringLiteral("LblAviso"));
    LblAviso->setStyleSheet(QStringLiteral("color: #c00000;"));
    LblAviso->setWordWrap(true);
    LblAviso->hide();
    column->addWidget(LblAviso);
    column->addStretch(1);

    connect(Txt, &QLineEdit::textChanged, this, [this] { TxtChange(); });
    connect(Tbr, &QSlider::valueChanged, this, [this] { TbrChange(); });
    TraducirGuardarYCancelar();
    FormCreate();
}

int TDlgValor::TbrValue() const
{
    return NumberEntry::TrackBar{Tbr->minimum(), Tbr->maximum()}.value(Tbr->value());
}

void TDlgValor::digitClick(const QString& digit)
{
    Txt->del(); // the selected text goes
    Txt->setText(Txt->text() + digit);
    Txt->setFocus();
}

void TDlgValor::TxtChange()
{
    if (m_filling)
        return;
    LblAviso->hide();
    const std::optional<double> v = NumberEntry::ReadNumber(Txt->text(), Decimales);
    if (!v || Txt->text().trimmed().isEmpty())
        return;
    const NumberEntry::TrackBar bar{Tbr->minimum(), Tbr->maximum()};
    m_filling = true;
    Tbr->setValue(bar.position(NumberEntry::Clamp(int(std::lround(std::clamp(*v, -2e9, 2e9))), bar.Min, bar.Max)));
    m_filling = false;
}

void TDlgValor::TbrChange()
{
    if (m_filling)
        return;
    m_filling = true;
    Txt->setText(QString::number(TbrValue()));
    Txt->selectAll();
    LblAviso->hide();
    m_filling = false;
}

namespace {

// A bound or value as the whole number of the track bar (halves to even).
int wholeOf(double x)
{
    return int(std::clamp(std::nearbyint(x), -2147483648.0, 2147483647.0));
}

} // namespace

bool TDlgValor::Execute(int vMin, int vMax, int& v, const QString& Cap, const QString& Fmt, QChar Key)
{
    double value = v;
    if (!run(vMin, vMax, value, Cap, Fmt, Key, 0))
        return false;
    v = int(value);
    return true;
}

bool TDlgValor::Execute(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key)
{
    return run(vMin, vMax, v, Cap, Fmt, Key, NumberEntry::DecimalsOfFormat(Fmt));
}

bool TDlgValor::run(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key,
                    int decimals)
{
    Formato = Fmt;
    Decimales = decimals;
    const double start = std::isfinite(v) ? v : 0;
    const NumberEntry::TrackBar bar{wholeOf(vMin), std::max(wholeOf(vMin), wholeOf(vMax))};
    m_filling = true;
    Tbr->setRange(bar.Min, bar.Max);
    Tbr->setPageStep(std::max(bar.pageSize(), 0));
    Tbr->setSingleStep(std::max(bar.lineSize(), 0));
    Tbr->setValue(bar.position(NumberEntry::Clamp(wholeOf(start), bar.Min, bar.Max)));
    const NumberEntry::FirstKey first = NumberEntry::StartText(start, Key, decimals);
    Txt->setText(first.text);
    LblAviso->hide();
    m_filling = false;
    m_selectAll = first.selectAll;
    applyStartSelection();
    setWindowTitle(Cap);
    if (Lugar.isValid()) {
        ClearPlacementAnchor();
        move(Lugar.center() - QPoint(width() / 2, height() / 2));
        AsegurateQueNoEsteFuera();
        Lugar = QRect();
    } else {
        ColocaSegunRatonCentrado();
    }
    Txt->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    v = NumberEntry::Clamp(m_result, vMin, vMax);
    return true;
}

void TDlgValor::refuse(const QString& reason)
{
    CallBeep();
    LblAviso->setText(reason);
    LblAviso->show();
}

void TDlgValor::applyStartSelection()
{
    Txt->setFocus();
    if (m_selectAll)
        Txt->selectAll();
    else
        Txt->setCursorPosition(int(Txt->text().size()));
}

void TDlgValor::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // The dialog gives the focus widget the focus as if by Tab once shown,
    // which selects the whole text: the start selection is set after that.
    QTimer::singleShot(0, this, [this] { applyStartSelection(); });
}

void TDlgValor::BtnOKClick()
{
    const std::optional<double> v = NumberEntry::ReadNumber(Txt->text(), Decimales);
    if (!v) {
        // No silent zero and no cut decimals: the user corrects the text or cancels.
        const QString text = Txt->text();
        const bool decimal = std::any_of(text.begin(), text.end(), NumberEntry::IsDecimalKey);
        if (decimal && Decimales == 0)
            refuse(Tra(QStringLiteral("Solo números enteros")));
        else if (decimal)
            refuse(Tra(QStringLiteral("Como máximo %1 decimales")).arg(Decimales));
        else
            refuse(Tra(QStringLiteral("Número no válido")));
        Txt->selectAll();
        Txt->setFocus();
        return;
    }
    m_result = *v;
    TPatronDlg2::BtnOKClick();
}

bool TDlgValor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Txt && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        if (!control && !key->text().isEmpty() && key->key() != Qt::Key_Escape && key->key() != Qt::Key_Tab
            && !NumberEntry::KeyAccepted(key->text().at(0), Decimales)) {
            if (NumberEntry::IsDecimalKey(key->text().at(0)))
                refuse(Tra(QStringLiteral("Solo números enteros")));
            else
                CallBeep();
            return true;
        }
    }
    if ((watched == Txt || watched == Tbr) && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgValor::wheelEvent(QWheelEvent* wheel)
{
    const NumberEntry::TrackBar bar{Tbr->minimum(), Tbr->maximum()};
    Tbr->setFocus();
    Tbr->setValue(bar.afterWheel(Tbr->value(), wheel->angleDelta().y()));
    wheel->accept();
}

void TDlgValor::TraducirSiCambioIdioma()
{
    TraducirGuardarYCancelar();
}

TDlgValor* DlgValor()
{
    static QPointer<TDlgValor> dialog;
    if (!dialog)
        dialog = new TDlgValor;
    return dialog;
}

bool AjustaValor(int vMin, int vMax, int& v, const QString& Cap, QChar Key)
{
    return DlgValor()->Execute(vMin, vMax, v, Cap, QStringLiteral("0"), Key);
}

bool AjustaValorEn(const QRect& lugar, double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt,
                   QChar Key)
{
    DlgValor()->Lugar = lugar;
    const bool ok = AjustaValor(vMin, vMax, v, Cap, Fmt, Key);
    DlgValor()->Lugar = QRect();
    return ok;
}

bool AjustaValor(double vMin, double vMax, double& v, const QString& Cap, const QString& Fmt, QChar Key)
{
    const int decimals = NumberEntry::DecimalsOfFormat(Fmt);
    // The value as the dialog shows it, with the caller's decimals.
    const double shown = std::isfinite(v) ? RoundToDigits(v, -decimals) : 0;
    double value = shown;
    if (!DlgValor()->Execute(vMin, vMax, value, Cap, Fmt, Key))
        return false;
    // Accepting the number as shown keeps the value as it was: a look at 2.4
    // with a whole-number format must not store 2.
    if (value == shown && std::isfinite(v) && v >= vMin && v <= vMax)
        return true;
    v = value;
    return true;
}
