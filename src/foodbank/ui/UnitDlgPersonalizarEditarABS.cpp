#include "foodbank/ui/UnitDlgPersonalizarEditarABS.h"

#include "core/ProcessHooks.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankPanelRules.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "platform/db/Query.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BankEditor;

namespace {

const char* kTag = "Tag";

QLineEdit* edicionSoloLectura(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace

TDlgPersonalizarEditarABS::TDlgPersonalizarEditarABS(Motor& motor, QWidget* parent)
    : TPatronDlg2(parent), m_motor(motor)
{
    setObjectName(QStringLiteral("DlgPersonalizarEditarABS"));
    setWindowTitle(QStringLiteral("Personalizar Editar..."));
    auto* v = new QVBoxLayout(Client);
    v->setContentsMargins(0, 0, 0, 0);
    const auto etiqueta = [this](const QString& s, QWidget* p) {
        auto* l = new QLabel(s, p);
        l->setProperty("TextoFijo", s);
        m_fijas << l;
        return l;
    };
    const auto picker = [this](QLineEdit* e, QWidget* p, QGridLayout* g, int row, int col) {
        auto* b = new QPushButton(QStringLiteral("..."), p);
        b->setFixedWidth(28);
        b->setFocusPolicy(Qt::NoFocus);
        g->addWidget(b, row, col);
        connect(b, &QPushButton::clicked, this, [this, e] { AbrePicker(e, QString()); });
        e->installEventFilter(this);
    };

    // Condition: nutrient, from, to.
    PnlEditCon = panel(new QWidget(Client));
    PnlEditCon->setObjectName(QStringLiteral("PnlEditCon"));
    {
        auto* g = new QGridLayout(PnlEditCon);
        g->addWidget(etiqueta(QStringLiteral("Nutriente"), PnlEditCon), 0, 0);
        TxtConNut = edicionSoloLectura(PnlEditCon, QStringLiteral("TxtConNut"));
        g->addWidget(TxtConNut, 0, 1, 1, 3);
        picker(TxtConNut, PnlEditCon, g, 0, 4);
        g->addWidget(etiqueta(QStringLiteral("Desde"), PnlEditCon), 1, 0);
        TxtConDesde = new QLineEdit(PnlEditCon);
        TxtConDesde->setObjectName(QStringLiteral("TxtConDesde"));
        g->addWidget(TxtConDesde, 1, 1);
        LblDesde = new QLabel(PnlEditCon);
        g->addWidget(LblDesde, 1, 2);
        g->addWidget(etiqueta(QStringLiteral("Hasta"), PnlEditCon), 2, 0);
        TxtConHasta = new QLineEdit(PnlEditCon);
        TxtConHasta->setObjectName(QStringLiteral("TxtConHasta"));
        g->addWidget(TxtConHasta, 2, 1);
        LblHasta = new QLabel(PnlEditCon);
        g->addWidget(LblHasta, 2, 2);
        for (QLineEdit* e : {TxtConNut, TxtConDesde, TxtConHasta})
            connect(e, &QLineEdit::textChanged, this, [this] { actualizaUnidades(); });
        Point2DecimalSeparatorKeyPress(TxtConDesde);
        Point2DecimalSeparatorKeyPress(TxtConHasta);
        Enter2ok(TxtConHasta);
    }
    // Equivalence of an ingredient.
    PnlEditEqu = panel(new QWidget(Client));
    PnlEditEqu->setObjectName(QStringLiteral("PnlEditEqu"));
    {
        auto* g = new QGridLayout(PnlEditEqu);
        g->addWidget(etiqueta(QStringLiteral("La Equivalencia"), PnlEditEqu), 0, 0);
        TxtEqu = edicionSoloLectura(PnlEditEqu, QStringLiteral("TxtEqu"));
        g->addWidget(TxtEqu, 0, 1, 1, 2);
        picker(TxtEqu, PnlEditEqu, g, 0, 3);
        g->addWidget(etiqueta(QStringLiteral("corresponde a"), PnlEditEqu), 1, 0);
        TxtGramos = new QLineEdit(PnlEditEqu);
        TxtGramos->setObjectName(QStringLiteral("TxtGramos"));
        g->addWidget(TxtGramos, 1, 1);
        g->addWidget(etiqueta(QStringLiteral("Gramos"), PnlEditEqu), 1, 2);
        LblDeIngrediente = new QLabel(PnlEditEqu);
        g->addWidget(LblDeIngrediente, 2, 0, 1, 4);
        Point2DecimalSeparatorKeyPress(TxtGramos);
    }
    // Line of grams of an ingredient.
    PnlEditRec = panel(new QWidget(Client));
    PnlEditRec->setObjectName(QStringLiteral("PnlEditRec"));
    {
        auto* g = new QGridLayout(PnlEditRec);
        TxtGramos2 = new QLineEdit(PnlEditRec);
        TxtGramos2->setObjectName(QStringLiteral("TxtGramos2"));
        TxtGramos2->setMaximumWidth(80);
        g->addWidget(TxtGramos2, 0, 0);
        g->addWidget(etiqueta(QStringLiteral("gramos del ingrediente..."), PnlEditRec), 0, 1);
        txtIng = edicionSoloLectura(PnlEditRec, QStringLiteral("txtIng"));
        txtIng->setMinimumWidth(220);
        g->addWidget(txtIng, 0, 2);
        picker(txtIng, PnlEditRec, g, 0, 3);
        Point2DecimalSeparatorKeyPress(TxtGramos2);
    }
    // One line of text.
    PnlEditStr = panel(new QWidget(Client));
    PnlEditStr->setObjectName(QStringLiteral("PnlEditStr"));
    {
        auto* g = new QVBoxLayout(PnlEditStr);
        LblStr = new QLabel(PnlEditStr);
        TxtStr = new QLineEdit(PnlEditStr);
        TxtStr->setObjectName(QStringLiteral("TxtStr"));
        TxtStr->setMinimumWidth(300);
        g->addWidget(LblStr);
        g->addWidget(TxtStr);
    }
    // Longer text.
    PnlEditMemo = panel(new QWidget(Client));
    PnlEditMemo->setObjectName(QStringLiteral("PnlEditMemo"));
    {
        auto* g = new QVBoxLayout(PnlEditMemo);
        LblStrMemo = new QLabel(PnlEditMemo);
        Memo = new QPlainTextEdit(PnlEditMemo);
        Memo->setObjectName(QStringLiteral("Memo"));
        Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Memo->setMinimumSize(420, 220);
        g->addWidget(LblStrMemo);
        g->addWidget(Memo);
    }
    for (QWidget* p : {PnlEditCon, PnlEditEqu, PnlEditRec, PnlEditStr, PnlEditMemo})
        v->addWidget(p);

    BtnEliminar = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnEliminar->setObjectName(QStringLiteral("BtnEliminar"));
    BtnEliminar->SetHint(QStringLiteral("Eliminar|"));
    BtnEliminar->setFixedSize(90, 33);
    BtnEliminar->hide();
    BottomLayout()->insertWidget(0, BtnEliminar);
    connect(BtnEliminar, &PaintedImageButton::clicked, this, &TDlgPersonalizarEditarABS::BtnEliminarClick);

    buscar = [this](Tabla t, const QString& filtro, int& id, QString& nombre) {
        TFrmFF_ABS* f = FrmFF_ABS();
        const QString tabla = t == Tabla::Nut ? QStringLiteral("Nut") : t == Tabla::Equ ? QStringLiteral("Equ") : QStringLiteral("Ing");
        auto cursor = m_motor.vm().GetTableWithIndexNew(tabla, QStringLiteral("Nombre"));
        f->LlenarTabla(*cursor);
        f->setWindowTitle(Tra(t == Tabla::Nut ? QStringLiteral("Nutrientes")
                                              : t == Tabla::Equ ? QStringLiteral("Equivalencias") : QStringLiteral("Ingredientes")));
        f->TxtFiltro->setText(filtro);
        f->ColocaSegunControl(PnlActivo ? PnlActivo : this, TAlign::alRight);
        if (f->exec() != QDialog::Accepted || f->NumRec() == 0)
            return false;
        id = f->TbID();
        nombre = f->TbNombre();
        return true;
    };
    Preparar(PnlEditStr);
    FormCreate();
}

QWidget* TDlgPersonalizarEditarABS::panel(QWidget* p)
{
    p->hide();
    return p;
}

int TDlgPersonalizarEditarABS::Tag(const QLineEdit* edit)
{
    return edit->property(kTag).toInt();
}

void TDlgPersonalizarEditarABS::SetTag(QLineEdit* edit, int id)
{
    edit->setProperty(kTag, id);
}

void TDlgPersonalizarEditarABS::Preparar(QWidget* p)
{
    for (QWidget* w : {PnlEditCon, PnlEditEqu, PnlEditRec, PnlEditStr, PnlEditMemo})
        w->setVisible(w == p);
    PnlActivo = p;
    adjustSize();
}

void TDlgPersonalizarEditarABS::setCaptionDelLlamador(const QString& caption)
{
    m_caption = caption;
    setWindowTitle(caption);
}

void TDlgPersonalizarEditarABS::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(QStringLiteral("Personalizar editar...")));
    for (QLabel* l : m_fijas)
        l->setText(Tra(l->property("TextoFijo").toString()));
    TraHints(BtnOK, QStringLiteral("Guardar"));
    TraHints(BtnCancelar, QStringLiteral("Cancelar"));
    TraHints(BtnEliminar, QStringLiteral("Eliminar"));
}

void TDlgPersonalizarEditarABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    actualizaUnidades();
}

void TDlgPersonalizarEditarABS::actualizaUnidades()
{
    if (!LblDesde)
        return;
    const int id = Tag(TxtConNut);
    std::optional<QString> unidades;
    if (m_motor.bancoCargado()) {
        db::Query q(m_motor.vm().database(), QStringLiteral("SELECT \"Unidades\" FROM \"Nut\" WHERE \"Id\" = ?"), {id});
        if (q.next())
            unidades = q.text(0);
    }
    const QString u = UnidadDeCondicion(id, unidades);
    LblDesde->setText(u);
    LblHasta->setText(u);
}

void TDlgPersonalizarEditarABS::AbrePicker(QLineEdit* edit, const QString& caracter)
{
    const Tabla t = edit == TxtConNut ? Tabla::Nut : edit == TxtEqu ? Tabla::Equ : Tabla::Ing;
    int id = 0;
    QString nombre;
    if (!buscar || !buscar(t, caracter, id, nombre))
        return;
    SetTag(edit, id);
    edit->setText(nombre);
    if (edit == TxtConNut) {
        TxtConDesde->clear();
        TxtConHasta->clear();
        TxtConDesde->setFocus();
    } else if (edit == TxtEqu) {
        TxtGramos->setFocus();
    }
}

bool TDlgPersonalizarEditarABS::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == TxtConNut || edit == TxtEqu || edit == txtIng) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString s = k->text();
        if (k->key() == Qt::Key_Backspace) {
            AbrePicker(edit, QString());
            return true;
        }
        // Control characters (Tab among them) open nothing.
        if (s.isEmpty() || s.at(0).category() == QChar::Other_Control)
            return false;
        AbrePicker(edit, s);
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

bool TDlgPersonalizarEditarABS::compruebaPanel()
{
    FalloDeEditor f;
    if (PnlActivo == PnlEditCon)
        f = CompruebaCondicion(Tag(TxtConNut), TxtConDesde->text(), TxtConHasta->text());
    else if (PnlActivo == PnlEditEqu)
        f = CompruebaEquivalencia(Tag(TxtEqu), TxtGramos->text());
    else if (PnlActivo == PnlEditRec)
        f = CompruebaLinea(Tag(txtIng), TxtGramos2->text());
    if (f.ok())
        return true;
    QLineEdit* control = nullptr;
    switch (f.campo) {
    case CampoEditor::Nutriente: control = TxtConNut; break;
    case CampoEditor::Desde: control = TxtConDesde; break;
    case CampoEditor::Hasta: control = TxtConHasta; break;
    case CampoEditor::Equivalencia: control = TxtEqu; break;
    case CampoEditor::Gramos: control = TxtGramos; break;
    case CampoEditor::Gramos2: control = TxtGramos2; break;
    case CampoEditor::Ingrediente: control = txtIng; break;
    case CampoEditor::Ninguno: break;
    }
    CallBeep();
    if (control)
        control->setFocus();
    CallMessageDlgChoice(Tra(QStringLiteral("Error")), Tra(f.mensaje), Tra(QStringLiteral("Cerrar")), 1, true);
    return false;
}

void TDlgPersonalizarEditarABS::BtnOKClick()
{
    if (!compruebaPanel())
        return;
    TPatronDlg2::BtnOKClick();
}

void TDlgPersonalizarEditarABS::BtnEliminarClick()
{
    done(ResultadoEliminar);
}
