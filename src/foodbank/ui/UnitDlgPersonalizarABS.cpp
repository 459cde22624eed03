#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "diet/BankSchema.h"
#include "foodbank/ui/BankPanelFrames.h"
#include "foodbank/OlderBanks.h"
#include "foodbank/RecipePhotosLink.h"
#include "foodbank/ui/BankRowsModel.h"
#include "foodbank/ui/UnitDlgAdquirirABS.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "foodbank/UsdaConverters.h"
#include "foodbank/ui/UnitDlgDbUsa2016.h"
#include "foodbank/ui/UnitDlgDbUsa2021.h"
#endif
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgSelect.h"
#include "uikit/ui/UnitDlgValor.h"

#include <QApplication>
#include <cmath>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#ifdef Q11_DEVELOPER_TOOLS
#include "platform/db/Query.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "core/DateText.h"
#include "diet/ChangeList.h"
#include "platform/dataset/DataSet.h"
#include "shell/ui/FrmComunShowDatabases.h"
#endif
#include <QTextStream>
#endif

using namespace BankEditor;

namespace {

const QString kIniSection = QStringLiteral("DlgPersonalizarABS");

QString fill(QString text, const QStringList& args)
{
    for (const QString& a : args) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, a);
    }
    return text;
}

} // namespace

// One page of a table: its grid, its rows, its panel slot and its buttons.
struct TDlgPersonalizarABS::Pagina
{
    Tabla tabla = Tabla::Sit;
    QWidget* widget = nullptr;
    QTableView* grid = nullptr;
    BankRowsModel* model = nullptr;
    QWidget* panel = nullptr;
    QPushButton* renombrar = nullptr;
    QPushButton* anadir = nullptr;
    QPushButton* duplicar = nullptr;
    QPushButton* eliminar = nullptr;
    QPushButton* convertirAIngrediente = nullptr;
};

// "Recalcular...": every recipe in steps driven by a timer, so the window
// stays live and Escape stops it between two steps.
struct TDlgPersonalizarABS::Recalculo
{
    QList<QPair<int, bool>> recetas;
    qsizetype siguiente = 0;
    int idAlVolver = 0;
    bool cancelado = false;
    QElapsedTimer desdeElUltimoMensaje;
    QTimer timer;
};

TDlgPersonalizarABS::TDlgPersonalizarABS(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent),
      m_context(context),
      m_motor(std::make_unique<Motor>(QDir(context.dataRoot()).absolutePath())),
      m_carpeta(std::make_unique<CarpetaDeBancos>(
          QDir(context.dataRoot()).absolutePath(), context.moduleHooks().dataFolderFiles,
          [&context](const QString& relative) { context.facade().RegistrarFicheroParaSincro(relative); }))
{
    setObjectName(kIniSection);
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(1100, 700);
    m_motor->tra = [this](const QString& s) { return Tra(s); };
    // The recipes an ingredient change recalculates: the wait panel at most
    // every 250 ms, hidden at the end when it was shown.
    m_motor->alRecalcularReceta = [this, reloj = std::make_shared<QElapsedTimer>(),
                                   mostrado = std::make_shared<bool>(false)](int linea, int total, int id) {
        if (linea == 0) {
            if (*mostrado)
                WaitPanelHide(WaitPanel);
            *mostrado = false;
            reloj->invalidate();
            return;
        }
        if (reloj->isValid() && reloj->elapsed() < 250)
            return;
        reloj->start();
        *mostrado = true;
        WaitPanelShow(WaitPanel, m_motor->TextoRecalculandoReceta(linea, total, id));
    };
    m_motor->alCambiarModificado = [this](bool on) {
        if (!BtnGuardar)
            return;
        BtnGuardar->BtnState = on ? PaintedButtonState::AtRest : PaintedButtonState::Disabled;
        BtnGuardar->RepaintButton();
    };
    pedirTexto = [](const QString& title, const QString& prompt, QString& value) {
        return InputTextDlg(title, prompt, value, 1);
    };
    pedirFicheroGuardar = [](const QString& title, const QString& proposed, const QString& filter) {
        QString file = proposed;
        return SelectFileDlg(file, filter, title, true) ? file : QString();
    };
    pedirFicheroAbrir = [](const QString& title, const QString& folder, const QString& filter) {
        QString file = folder.isEmpty() ? QString() : folder + u'/';
        return SelectFileDlg(file, filter, title, false) ? file : QString();
    };
    elegirPlantillas = [this](const QString& caption, const QStringList& ficheros) -> std::optional<QStringList> {
        TDlgSelect* d = DlgSelect();
        d->ResetDlgSelect();
        d->LbxNO->addItems(ficheros);
        // The dialog translates its own texts as it shows: these go after that.
        QTimer::singleShot(0, d, [this, d, caption] {
            d->setWindowTitle(caption);
            d->LblSi->setText(Tra(QStringLiteral("Formatos a Importar")));
            d->LblNO->setText(Tra(QStringLiteral("Formatos que no se importarán")));
        });
        if (d->exec() != QDialog::Accepted)
            return std::nullopt;
        QStringList elegidos;
        for (int i = 0; i < d->LbxSi->count(); ++i)
            elegidos << d->LbxSi->item(i)->text();
        return elegidos;
    };
    pedirEntero = [this](const QString& caption, int minimo, int maximo, int& valor) {
        if (!m_valor)
            m_valor = new TDlgValor(this);
        return m_valor->Execute(minimo, maximo, valor, caption, QStringLiteral("0"), QChar());
    };
    m_choices = new SharedChoiceMenus(context, this);
    setAcceptDrops(true);
    construye();
    m_paneles = new BankPanelFrames(*this, context);
    FormCreate();
}

TDlgPersonalizarABS::~TDlgPersonalizarABS()
{
#ifdef Q11_DEVELOPER_TOOLS
    if (!m_copiaSinCifrar.isEmpty())
        QFile::remove(m_copiaSinCifrar);
#endif
    // The pages' widgets go with the window; their handlers, which look the
    // pages up, are cut first so that none runs on a freed page.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    qDeleteAll(m_tablas);
    m_tablas.clear();
}

// ------------------------------------------------------------------ frame

PaintedImageButton* TDlgPersonalizarABS::boton(const QString& name, const QString& hint, QWidget* parent)
{
    auto* b = new PaintedImageButton(name, parent);
    b->SetHint(hint);
    return b;
}

void TDlgPersonalizarABS::construye()
{
    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* trampa = new QWidget(Client);
    trampa->setObjectName(QStringLiteral("PnlTrampa"));
    trampa->setAutoFillBackground(true);
    QPalette white = trampa->palette();
    white.setColor(QPalette::Window, Qt::white);
    trampa->setPalette(white);
    trampa->setFixedWidth(170);
    auto* column = new QVBoxLayout(trampa);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    const QList<QPair<Pestana, QString>> botones = {
        {Pestana::Bancos, "BtnBancos"}, {Pestana::Sit, "BtnSIT"}, {Pestana::Ing, "BtnING"},
        {Pestana::Fam, "BtnFAM"},       {Pestana::Rec, "BtnREC"}, {Pestana::Sup, "BtnSUP"},
        {Pestana::Gru, "BtnGru"},       {Pestana::Pal, "BtnPAL"}, {Pestana::Equ, "BtnEQU"},
        {Pestana::Ale, "BtnALE"},       {Pestana::Nut, "BtnNUT"}, {Pestana::Dic, "BtnDIC"}};
    for (const auto& [p, name] : botones) {
        PaintedImageButton* b = boton(name, Tra(HintDePestana(p)), trampa);
        b->setMinimumHeight(30);
        tabButtons.insert(p, b);
        column->addWidget(b);
        connect(b, &PaintedImageButton::clicked, this, [this, p = p] { ejecuta([&] { BtnClick(p); }); });
    }
    column->addSpacing(12);
    LblFiltro = new QLabel(Tra(QStringLiteral("Texto a Filtrar")), trampa);
    TxtFiltro = new QLineEdit(trampa);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->installEventFilter(this);
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { aplicaFiltro(); });
    column->addWidget(LblFiltro);
    column->addWidget(TxtFiltro);
#ifdef Q11_DEVELOPER_TOOLS
    // Under the Debug option a click on the label tells the width of the recipe name field.
    LblFiltro->installEventFilter(this);
#endif
    column->addStretch(1);
    BtnUtilidades = boton(QStringLiteral("BtnUtilidades"), Tra(QStringLiteral("Utilidades...")), trampa);
    column->addWidget(BtnUtilidades);
#ifdef Q11_DEVELOPER_TOOLS
    connect(BtnUtilidades, &PaintedImageButton::clicked, this, [this] {
        if (!m_menu)
            m_menu = new TDlgMenu(this);
        m_menu->ResetMenu();
        const QStringList items = {
            "Añadir ingredientes aleatorios...", "Exportar Textos para Google...", "Recalcular Todas las recetas...",
            "Pasar valores de SODIO a SAL...", "Abrir una copia del fichero...",
            "Actualiza todos los nutrientes desde USDA2016...", "Ver Tabla CdsCambios...", "Vaciar la tabla de borrados",
            "Ver Tabla Borrados...", "Ver LocalVM...", "Ver DB USA 2021...", "Ver DB Usa 2016...",
            "Marcar este banco como Fitness", "Crear Ejercicios de Fitness...", "Repasar ING con proteinas A.V.S.",
            "Crear Proteinas Veg+Ani+SD (TRV)...", "Compactar...", "Revisar..."};
        const bool fitness = m_motor->bancoCargado() && m_motor->vm().GetEnLineasBool(QStringLiteral("EsFitness"));
        for (int i = 0; i < items.size(); ++i) {
            QString text = Tra(items[i]);
            if (i == 12 && fitness)
                text = QStringLiteral("✓ ") + text;
            m_menu->AddMenu(text, !(i >= 13 && i <= 16), QString(), QString());
        }
        m_menu->ColocaSegunRaton();
        m_menu->PopupListas([this](int n) { ejecuta([&] { MenuUtilidades(n); }); });
    });
#endif
    row->addWidget(trampa);

    m_paginas = new QStackedWidget(Client);
    m_paginas->addWidget(construyeBancos());
    for (Tabla t : Tablas())
        m_paginas->addWidget(construyeTabla(t));
    row->addWidget(m_paginas, 1);

    // Bottom bar: the edited bank, then "Importar...", "Guardar" and "Cerrar".
    LblBanco = new QLabel(ImaBottom);
    LblBanco->setObjectName(QStringLiteral("LblBanco"));
    BtnImportar = boton(QStringLiteral("BtnImportar"), Tra(QStringLiteral("Importar...")), ImaBottom);
    BtnGuardar = boton(QStringLiteral("BtnGuardar"), Tra(QStringLiteral("Guardar")), ImaBottom);
    BottomLayout()->insertWidget(0, LblBanco, 1);
    BottomLayout()->insertWidget(1, BtnImportar);
    BottomLayout()->insertWidget(2, BtnGuardar);
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    for (PaintedImageButton* b : {BtnImportar, BtnGuardar, BtnOK})
        BtnVrAutoSize(b);
    BtnCancelar->hide();
    BtnAyuda->hide();
    connect(BtnGuardar, &PaintedImageButton::clicked, this, [this] {
        if (BtnGuardar->BtnState == PaintedButtonState::Disabled)
            return;
        ejecuta([&] {
            GuardaElBancoTRV(true);
            SetModificado(m_motor->Modificado());
            BtnClick(m_pestana);
        });
    });
    connect(BtnImportar, &PaintedImageButton::clicked, this, [this] { BtnImportarClick(true); });
    SetModificado(false);
}

QWidget* TDlgPersonalizarABS::construyeBancos()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PagBancos"));
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    LbxBancos = new QListWidget(page);
    LbxBancos->setObjectName(QStringLiteral("LbxBancos"));
    LbxBancos->installEventFilter(this);
    connect(LbxBancos, &QListWidget::currentRowChanged, this, [this] { LbxBancosClick(); });
    connect(LbxBancos, &QListWidget::itemDoubleClicked, this, [this] {
        ejecuta([&] {
            if (BtnCargarBancoClick())
                m_context.appIni().WriteString(kIniSection, QStringLiteral("UltimoBancoCargado"),
                                               m_motor->UltimoBancoCargado);
        });
    });
    h->addWidget(LbxBancos, 1);
    // The facts of the selected bank; the painted facts panel takes this place.
    auto* slot = new QWidget(page);
    slot->setObjectName(QStringLiteral("FrBancos"));
    auto* sv = new QVBoxLayout(slot);
    LblHechos = new QLabel(slot);
    LblHechos->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    sv->addWidget(LblHechos);
    h->addWidget(slot, 2);
    v->addLayout(h, 1);
    auto* b = new QHBoxLayout;
    const auto add = [&](const char* name, const char* caption, auto slotFn) {
        auto* btn = new QPushButton(Tra(QString::fromUtf8(caption)), page);
        btn->setObjectName(QString::fromLatin1(name));
        connect(btn, &QPushButton::clicked, this, [this, slotFn] { ejecuta([&] { (this->*slotFn)(); }); });
        b->addWidget(btn);
        return btn;
    };
    add("BtnCargarBanco", "Cargar Banco", &TDlgPersonalizarABS::BtnCargarBancoClick);
    add("BtnRenombrarBanco", "Renombrar...", &TDlgPersonalizarABS::BtnRenombrarBancoClick);
    add("BtnEliminarBanco", "Eliminar...", &TDlgPersonalizarABS::BtnEliminarBancoClick);
    add("BtnDuplicarBanco", "Duplicar...", &TDlgPersonalizarABS::BtnDuplicarBancoClick);
    auto* mas = new QPushButton(Tra(QStringLiteral("Mas Comandos...")), page);
    mas->setObjectName(QStringLiteral("BtnMasComandos"));
    b->addWidget(mas);
    b->addStretch(1);
    connect(mas, &QPushButton::clicked, this, [this, mas] {
        if (!m_menu)
            m_menu = new TDlgMenu(this);
        m_menu->ResetMenu();
        for (const char* item : {"Establecer como Banco Habitual", "Importar Banco de Velmora 8",
                                 "Importar Banco de Velmora 7.0 y 7.1", "Guardar Banco para compartir"})
            m_menu->AddMenu(Tra(QString::fromUtf8(item)) + QStringLiteral("..."), true,
                            QStringLiteral("DatosBanco+Pera_ID"), QString());
        m_menu->ColocaSegunControl(mas, TAlign::alRight);
        m_menu->PopupListas([this](int n) {
            ejecuta([&] {
                if (n == 1)
                    EstablecerComoHabitual();
                else if (n == 3)
                    ImportarBancoDe70();
                else if (n == 2)
                    ImportarBancoDeQ8();
                else if (n == 4)
                    GuardarParaCompartir();
            });
        });
    });
    v->addLayout(b);
    return page;
}

QWidget* TDlgPersonalizarABS::construyeTabla(Tabla t)
{
    auto* p = new Pagina;
    p->tabla = t;
    m_tablas.insert(t, p);
    const QString nombre = QString::fromLatin1(Info(t).nombre);
    p->widget = new QWidget;
    p->widget->setObjectName(QStringLiteral("Pag") + nombre);
    auto* v = new QVBoxLayout(p->widget);
    auto* h = new QHBoxLayout;
    p->model = new BankRowsModel(t, this);
    p->grid = new QTableView(p->widget);
    p->grid->setObjectName(QStringLiteral("Dbg") + nombre);
    p->grid->setModel(p->model);
    p->grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    p->grid->setSelectionMode(QAbstractItemView::SingleSelection);
    p->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->grid->verticalHeader()->hide();
    p->grid->verticalHeader()->setDefaultSectionSize(22);
    p->grid->horizontalHeader()->setStretchLastSection(true);
    p->grid->setWordWrap(false);
    p->grid->setTextElideMode(Qt::ElideRight);
    connect(p->grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, t] { alCambiarFila(t); });
    h->addWidget(p->grid, 1);
    if (t == Tabla::Dic) {
        p->grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p->grid, &QTableView::doubleClicked, this, [this] { ejecuta([&] { DicEditar(); }); });
        connect(p->grid, &QTableView::customContextMenuRequested, this, [this] {
            if (!m_menu)
                m_menu = new TDlgMenu(this);
            m_menu->ColocaSegunRaton();
            m_menu->Popup(QString(), Tra(QStringLiteral("Editar")) + u'|' + Tra(QStringLiteral("Añadir")) + u'|' +
                                         Tra(QStringLiteral("Borrar")) + QStringLiteral("|-|") + Tra(QStringLiteral("Crear")),
                          QStringLiteral("T|T|T|T|T"), [this](int n) {
                              ejecuta([&] {
                                  if (n == 1) DicEditar();
                                  else if (n == 2) DicAnadir();
                                  else if (n == 3) DicBorrar();
                                  else if (n == 5) DicCrear();
                              });
                          });
        });
    } else {
#ifdef Q11_DEVELOPER_TOOLS
        if (t == Tabla::Fam) {
            // Under the Debug option: the protein origin of the family's ingredients.
            p->grid->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(p->grid, &QTableView::customContextMenuRequested, this, [this] {
                if (!IsDebugOption() || idActual() == 0)
                    return;
                if (!m_menu)
                    m_menu = new TDlgMenu(this);
                m_menu->ColocaSegunRaton();
                m_menu->Popup(QString(), QStringLiteral("Asignar a Prot.Animales|Asignar a Prot.Vegetales|Asignar a Prot. Sin Determinar"),
                              QStringLiteral("T|T|T"), [this](int n) {
                                  ejecuta([&] {
                                      if (n >= 1 && n <= 3)
                                          m_motor->AsignaProteinasDeFamilia(idActual(), n - 1);
                                  });
                              });
            });
        }
#endif
        // The detail panel of the page (painted panels) takes this place.
        p->panel = new QWidget(p->widget);
        p->panel->setObjectName(QStringLiteral("Fr") + nombre);
        auto* pv = new QVBoxLayout(p->panel);
        auto* aviso = new QLabel(Tra(QStringLiteral("El panel de detalle no está disponible.")), p->panel);
        aviso->setAlignment(Qt::AlignCenter);
        aviso->setStyleSheet(QStringLiteral("color: gray"));
        pv->addWidget(aviso);
        h->addWidget(p->panel, 2);
    }
    v->addLayout(h, 1);

    if (t != Tabla::Dic) {
        auto* b = new QHBoxLayout;
        const auto add = [&](const QString& caption, const QString& objName, void (TDlgPersonalizarABS::*fn)()) {
            auto* btn = new QPushButton(Tra(caption), p->widget);
            btn->setObjectName(objName + nombre);
            connect(btn, &QPushButton::clicked, this, [this, fn] { ejecuta([&] { (this->*fn)(); }); });
            b->addWidget(btn);
            return btn;
        };
        p->renombrar = add(QStringLiteral("Renombrar..."), QStringLiteral("BtnRenombrar"), &TDlgPersonalizarABS::BtnRenombrarClick);
        if (t != Tabla::Nut) {
            p->anadir = add(QStringLiteral("Añadir..."), QStringLiteral("BtnAnadir"), &TDlgPersonalizarABS::BtnAnadirClick);
            p->duplicar = add(QStringLiteral("Duplicar..."), QStringLiteral("BtnDuplicar"), &TDlgPersonalizarABS::BtnDuplicarClick);
            p->eliminar = add(QStringLiteral("Eliminar..."), QStringLiteral("BtnEliminar"), &TDlgPersonalizarABS::BtnEliminarClick);
        }
        if (t == Tabla::Ing)
            add(QStringLiteral("Convertir en Receta..."), QStringLiteral("BtnConvertirIng2Rec"),
                &TDlgPersonalizarABS::BtnConvertirIng2RecClick);
        if (t == Tabla::Rec) {
            auto* recalcular = new QPushButton(Tra(QStringLiteral("Recalcular...")), p->widget);
            recalcular->setObjectName(QStringLiteral("BtnRecalcularTodas"));
            connect(recalcular, &QPushButton::clicked, this, [this] { ejecuta([&] { BtnRecalcularTodasClick(true); }); });
            b->addWidget(recalcular);
            auto* platvista = new QPushButton(Tra(QStringLiteral("Platvista...")), p->widget);
            platvista->setObjectName(QStringLiteral("BtnPlatvista"));
            connect(platvista, &QPushButton::clicked, this, [this] { ejecuta([&] { BtnPlatvistaClick(); }); });
            b->addWidget(platvista);
            p->convertirAIngrediente = add(QStringLiteral("Convertir a Ingrediente"), QStringLiteral("BtnRecetaAIngrediente"),
                                           &TDlgPersonalizarABS::BtnRecetaAIngredienteClick);
        }
        auto* csv = add(QStringLiteral("CSV"), QStringLiteral("BtnCsv"), &TDlgPersonalizarABS::BtnCsvClick);
        csv->setToolTip(Tra(QStringLiteral("Exporta los nombres en formato CSV")));
        b->addStretch(1);
        v->addLayout(b);
    }
    return p->widget;
}

TDlgPersonalizarABS::Pagina* TDlgPersonalizarABS::pagina(Tabla t) const
{
    return m_tablas.value(t);
}

TDlgPersonalizarABS::Pagina* TDlgPersonalizarABS::paginaActual() const
{
    Tabla t;
    return TablaDePestana(m_pestana, t) ? pagina(t) : nullptr;
}

QWidget* TDlgPersonalizarABS::panelSlot(Tabla t) const
{
    return pagina(t)->panel;
}

QTableView* TDlgPersonalizarABS::grid(Tabla t) const
{
    return pagina(t)->grid;
}

BankRowsModel* TDlgPersonalizarABS::model(Tabla t) const
{
    return pagina(t)->model;
}

void TDlgPersonalizarABS::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
}

void TDlgPersonalizarABS::ejecuta(const std::function<void()>& accion)
{
    if (m_recalculo)
        return;
    try {
        accion();
    } catch (const AbortError&) {
    } catch (const Q11Error& e) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
    }
}

bool TDlgPersonalizarABS::pide(const QString& title, const QString& prompt, QString& value)
{
    return pedirTexto && pedirTexto(title, prompt, value);
}

void TDlgPersonalizarABS::informa(const QString& title, const QString& text)
{
    CallMessageDlgChoice(title, text, Tra(QStringLiteral("Cerrar")), 1, true);
}

QString TDlgPersonalizarABS::ActiveTipo() const
{
    return Tra(TipoDePestana(m_pestana));
}

void TDlgPersonalizarABS::SetModificado(bool on)
{
    m_motor->SetModificado(on);
}

void TDlgPersonalizarABS::MuestraBancoEnEdicion()
{
    const QString nombre = QFileInfo(m_motor->UltimoBancoCargado).fileName().toUpper();
    LblBanco->setText(m_motor->bancoCargado() ? Tra(QStringLiteral("Banco en Edición")) + QStringLiteral(": ") + nombre
                                              : QString());
    LblBanco->setToolTip(m_motor->UltimoBancoCargado);
    setWindowTitle(Tra(QStringLiteral("Personalizar BDA")) +
                   (LblBanco->text().isEmpty() ? QString() : QStringLiteral("  -  ") + LblBanco->text()));
}

BankEditor::ResultadoDelEditor TDlgPersonalizarABS::Ejecutar(const PeticionDeApertura& peticion)
{
    m_motor->peticion = peticion;
    m_motor->resultado = {};
    exec();
    return m_motor->resultado;
}

void TDlgPersonalizarABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    m_cerrando = false;
#ifdef Q11_DEVELOPER_TOOLS
    BtnUtilidades->setVisible(IsDebugOption());
#else
    BtnUtilidades->hide();
#endif
    BtnImportar->BtnState = PaintedButtonState::AtRest;
    SetModificado(m_motor->Modificado());
    MuestraBancoEnEdicion();
    QTimer::singleShot(0, this, [this] { ejecuta([&] { AfterShow(); }); });
}

void TDlgPersonalizarABS::AfterShow()
{
    PeticionDeApertura& p = m_motor->peticion;
    if (!p.banco.isEmpty()) {
        const QString banco = std::exchange(p.banco, QString());
        RefrescaListaDeBancos();
        const QString nombre = QFileInfo(banco).completeBaseName();
        if (!seleccionaBanco(nombre)) {
            CallMessageDlgChoice(Tra(QStringLiteral("Error")), QStringLiteral("File \"") + banco + QStringLiteral("\" not found."),
                                 Tra(QStringLiteral("Cerrar")), 1, true);
            BtnClick(m_motor->bancoCargado() ? Pestana::Sit : Pestana::Bancos);
            return;
        }
        if (!BtnCargarBancoClick() && !m_motor->bancoCargado()) {
            BtnClick(Pestana::Bancos);
            return;
        }
    }
    if (!m_motor->bancoCargado()) {
        BtnClick(Pestana::Bancos);
        return;
    }
    const VistaInicial vista = m_motor->VistaDeApertura(IsDebugOption());
    if (vista.pestana == Pestana::Rec)
        LastRecIdClicked = vista.id;
    if (vista.pestana == Pestana::Sup)
        LastSupIdClicked = vista.id;
    BtnClick(vista.pestana);
    if (vista.id > 0)
        localizaId(vista.id);
    else if (vista.pestana == Pestana::Ing && IsDebugOption()) {
        QTableView* g = grid(Tabla::Ing);
        g->selectRow(std::min(11, g->model()->rowCount() - 1));
    }
}

void TDlgPersonalizarABS::BtnClick(Pestana pestana)
{
    if (m_pestana == Pestana::Rec)
        LastRecIdClicked = idActual();
    else if (m_pestana == Pestana::Sup)
        LastSupIdClicked = idActual();
    for (auto it = tabButtons.begin(); it != tabButtons.end(); ++it) {
        it.value()->BtnState = it.key() == pestana ? PaintedButtonState::Pressed : PaintedButtonState::AtRest;
        it.value()->RepaintButton();
    }
    m_pestana = pestana;
    m_paginas->setCurrentIndex(PaginaDePestana(pestana));
    TxtFiltro->setVisible(FiltroVisible(pestana));
    LblFiltro->setVisible(FiltroVisible(pestana));
    {
        const QSignalBlocker block(TxtFiltro);
        TxtFiltro->clear();
    }
    Tabla t;
    if (TablaDePestana(pestana, t)) {
        Pagina* p = pagina(t);
        int id = p->model->idAt(p->grid->currentIndex().row());
        if (t == Tabla::Rec)
            id = pestana == Pestana::Sup ? LastSupIdClicked : LastRecIdClicked;
        refrescaTabla(t, id);
        if (p->convertirAIngrediente)
            p->convertirAIngrediente->setVisible(pestana != Pestana::Sup);
    } else {
        RefrescaListaDeBancos();
    }
    if (TxtFiltro->isVisible())
        TxtFiltro->setFocus();
}

void TDlgPersonalizarABS::refrescaTabla(Tabla t, int idALocalizar)
{
    Pagina* p = pagina(t);
    p->model->setRows(m_motor->Filas(t));
    Filtro f;
    f.texto = TextoDeFiltro(TxtFiltro->text());
    f.vistaSuplementos = m_pestana == Pestana::Sup;
    p->model->setFiltro(f);
    int row = idALocalizar > 0 ? p->model->rowOfId(idALocalizar) : -1;
    if (row < 0 && p->model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        p->grid->selectRow(row);
    alCambiarFila(t);
}

int TDlgPersonalizarABS::idActual() const
{
    const Pagina* p = paginaActual();
    return p ? p->model->idAt(p->grid->currentIndex().row()) : 0;
}

bool TDlgPersonalizarABS::localizaId(int id)
{
    Pagina* p = paginaActual();
    if (!p)
        return false;
    const int row = p->model->rowOfId(id);
    if (row < 0)
        return false;
    p->grid->selectRow(row);
    p->grid->scrollTo(p->model->index(row, 0));
    return true;
}

void TDlgPersonalizarABS::alCambiarFila(Tabla t)
{
    Pagina* p = pagina(t);
    const bool hay = p->model->rowCount() > 0;
    for (QPushButton* b : {p->renombrar, p->duplicar, p->eliminar})
        if (b)
            b->setEnabled(hay);
    // While the element import writes a row the panels are not repainted.
    if (m_paneles && !(t == Tabla::Ing && EditandoDesdeDlgAdquirir))
        m_paneles->alCambiarFila(t);
#ifdef Q11_DEVELOPER_TOOLS
    // The USDA 2016 window compares with the current ingredient.
    if (t == Tabla::Ing && m_usa2016 && m_usa2016->isVisible() && !EditandoDesdeDlgAdquirir)
        m_usa2016->Refresca();
#endif
}

void TDlgPersonalizarABS::aplicaFiltro()
{
    Pagina* p = paginaActual();
    if (!p)
        return;
    const int id = p->model->idAt(p->grid->currentIndex().row());
    Filtro f = p->model->filtro();
    f.texto = TextoDeFiltro(TxtFiltro->text());
    f.vistaSuplementos = m_pestana == Pestana::Sup;
    p->model->setFiltro(f);
    int row = p->model->rowOfId(id);
    if (row < 0 && p->model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        p->grid->selectRow(row);
    alCambiarFila(p->tabla);
}

bool TDlgPersonalizarABS::eventFilter(QObject* watched, QEvent* event)
{
#ifdef Q11_DEVELOPER_TOOLS
    if (watched == LblFiltro && event->type() == QEvent::MouseButtonRelease && IsDebugOption()) {
        const BankSchema::Table* rec = BankSchema::tableByName(QStringLiteral("Rec"));
        const int i = rec ? rec->fieldIndex(QStringLiteral("Nombre")) : -1;
        informa(QStringLiteral("Debug"), QString::number(i >= 0 ? rec->fields[i].size : 0));
        return true;
    }
#endif
    if (watched == TxtFiltro && event->type() == QEvent::KeyPress) {
        Pagina* p = paginaActual();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (p && p->model->rowCount() > 0) {
            const int last = p->model->rowCount() - 1;
            int row = std::max(0, p->grid->currentIndex().row());
            bool used = true;
            switch (key) {
            case Qt::Key_PageUp: row -= 6; break;
            case Qt::Key_PageDown: row += 6; break;
            case Qt::Key_Home: row = 0; break;
            case Qt::Key_End: row = last; break;
            case Qt::Key_Up: --row; break;
            case Qt::Key_Down: ++row; break;
            default: used = false;
            }
            if (used) {
                p->grid->selectRow(std::clamp(row, 0, last));
                return true;
            }
        }
    }
    if (watched == LbxBancos && event->type() == QEvent::Wheel) {
        // The wheel moves the selection one bank at a time.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (LbxBancos->count() > 0 && delta != 0) {
            const int row = std::clamp(LbxBancos->currentRow() + (delta > 0 ? -1 : 1), 0, LbxBancos->count() - 1);
            LbxBancos->setCurrentRow(row);
        }
        return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

bool TDlgPersonalizarABS::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (m_recalculo && key->key() == Qt::Key_Escape) {
        m_recalculo->cancelado = true;
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

// ------------------------------------------------------ save and closing

BankEditor::ResultadoGuardado TDlgPersonalizarABS::GuardaElBancoTRV(bool sinPreguntar)
{
    SeamsGuardado seams;
    seams.elegir = [this](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(Tra(title), text, buttons, 1, true);
    };
    seams.pedirNombre = [this](const QString& propuesto) -> std::optional<QString> {
        QString nombre = propuesto;
        if (!pide(Tra(QStringLiteral("Guardar Banco...")), Tra(QStringLiteral("Indique el nombre del nuevo fichero...")),
                  nombre))
            return std::nullopt;
        return nombre;
    };
    const ResultadoGuardado r = BankEditor::GuardaElBancoTRV(*m_motor, *m_carpeta, sinPreguntar, seams);
    SetModificado(m_motor->Modificado());
    if (r == ResultadoGuardado::Guardado || r == ResultadoGuardado::GuardadoComoNuevo)
        RefrescaListaDeBancos();
    return r;
}

bool TDlgPersonalizarABS::cierraPreguntando()
{
    if (m_recalculo)
        return false;
    m_motor->peticion.idReceta = 0;
    m_motor->peticion.idGrupo = 0;
    bool cancelado = false;
    ejecuta([&] { cancelado = GuardaElBancoTRV(false) == ResultadoGuardado::Cancelado; });
    if (cancelado)
        return false;
    m_motor->peticion.banco.clear();
#ifdef Q11_DEVELOPER_TOOLS
    // The copy opened in another program does not outlive the editor's showing.
    if (!m_copiaSinCifrar.isEmpty())
        QFile::remove(std::exchange(m_copiaSinCifrar, QString()));
#endif
    return true;
}

void TDlgPersonalizarABS::BtnOKClick()
{
    if (cierraPreguntando()) {
        m_cerrando = true;
        TPatronDlg2::BtnOKClick();
    }
}

void TDlgPersonalizarABS::BtnCancelarClick()
{
    reject();
}

void TDlgPersonalizarABS::reject()
{
    // Escape during "Recalcular..." stops the run between two steps.
    if (m_recalculo) {
        m_recalculo->cancelado = true;
        return;
    }
    if (m_cerrando || cierraPreguntando()) {
        m_cerrando = true;
        TPatronDlg2::reject();
    }
}

void TDlgPersonalizarABS::closeEvent(QCloseEvent* event)
{
    if (!m_cerrando && !cierraPreguntando()) {
        event->ignore();
        return;
    }
    m_cerrando = true;
    TPatronDlg2::closeEvent(event);
}

// ------------------------------------------------------------ table commands

void TDlgPersonalizarABS::BtnAnadirClick()
{
    Tabla t;
    if (!TablaDePestana(m_pestana, t) || t == Tabla::Nut || t == Tabla::Dic || !m_motor->bancoCargado())
        return;
    const int id = m_motor->NuevoId(t);
    const QString propuesto = m_motor->NombrePropuestoNuevo(ActiveTipo(), id);
    QString nombre = propuesto;
    if (!pide(Tra(QStringLiteral("Añadir")) + u' ' + ActiveTipo(),
              Tra(QStringLiteral("Escriba el nuevo nombre para")) + QStringLiteral(" \"") + propuesto.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty())
        return;
    m_motor->Anadir(t, id, nombre, m_pestana == Pestana::Sup);
    refrescaTabla(t, id);
}

void TDlgPersonalizarABS::BtnDuplicarClick()
{
    Tabla t;
    const int origen = idActual();
    if (!TablaDePestana(m_pestana, t) || origen == 0 || t == Tabla::Nut || t == Tabla::Dic)
        return;
    const int id = m_motor->NuevoId(t);
    QString nombre =
        m_motor->NombrePropuestoCopia(m_motor->Valor(t, origen, QStringLiteral("Nombre")).toString(), id);
    if (!pide(Tra(QStringLiteral("Duplicar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo nombre...")),
              nombre) ||
        nombre.trimmed().isEmpty())
        return;
    ShowProgress(Tra(QStringLiteral("Duplicando")) + u'\n' + Tra(QStringLiteral("Relaciones...")), 1);
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->Duplicar(t, origen, id, nombre);
    refrescaTabla(t, id);
}

void TDlgPersonalizarABS::BtnEliminarClick()
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0 || t == Tabla::Nut || t == Tabla::Dic)
        return;
    const QString nombre = m_motor->Valor(t, id, QStringLiteral("Nombre")).toString();
    const QString consejo =
        t == Tabla::Ing
            ? u'\n' + Tra(QStringLiteral("232"), QStringLiteral("Considere la posibilidad de marcar como \"Inactivos\" los "
                                                                "elementos que no desea que sean utilizados por el programa "
                                                                "en lugar de eliminarlos.")) + u'\n'
            : QStringLiteral(" ");
    const QString texto = fill(Tra(QStringLiteral("231"), QStringLiteral("Se procede a la eliminación de forma permanente e "
                                                                        "irrecuperable del elemento \"%s\" %s ¿Confirma la "
                                                                        "operación?.")),
                               {nombre.toUpper(), consejo});
    const QString botones = fill(Tra(QStringLiteral("233"), QStringLiteral("Sí=Elimina el elemento %s.|No=Cancela la "
                                                                          "operación sin efectuar ningún cambio.|")),
                                 {ActiveTipo().toUpper()});
    if (CallMessageDlgChoice(Tra(QStringLiteral("Eliminar")) + u' ' + ActiveTipo(), texto, botones, 2, true) != 1)
        return;
    ShowProgress(Tra(QStringLiteral("Revisando...")), 1);
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->Eliminar(t, id);
    refrescaTabla(t);
}

void TDlgPersonalizarABS::BtnRenombrarClick()
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0 || t == Tabla::Dic)
        return;
    QString nombre = m_motor->Valor(t, id, QStringLiteral("Nombre")).toString();
    if (!pide(Tra(QStringLiteral("Renombrar")) + u' ' + ActiveTipo(),
              Tra(QStringLiteral("Escriba el nuevo nombre para")) + QStringLiteral(" \"") + nombre.toUpper() + u'"', nombre) ||
        nombre.trimmed().isEmpty())
        return;
    m_motor->Renombrar(t, id, nombre);
    refrescaTabla(t, id);
}

void TDlgPersonalizarABS::BtnRecalcularTodasClick(bool preguntar)
{
    if (!m_motor->bancoCargado() || m_recalculo)
        return;
    if (preguntar &&
        CallMessageDlgChoice(
            Tra(QStringLiteral("Recalcular...")),
            Tra(QStringLiteral("398"),
                QStringLiteral("Utilice esta función si cree que puede haber errores en el cálculo de la composición de "
                               "las recetas, especialmente despues de una importación de recetas de otro banco. Este "
                               "proceso puede tardar varios minutos y no conviene interrumpirlo una vez iniciado. ¿Desea "
                               "continuar?")),
            Tra(QStringLiteral("Sí|No")), 1, true) != 1)
        return;
    auto r = std::make_unique<Recalculo>();
    WaitPanelShow(WaitPanel, Tra(QStringLiteral("Revisando")) + QStringLiteral("..."));
    r->idAlVolver = m_pestana == Pestana::Sup ? LastSupIdClicked : idActual();
    r->recetas = m_motor->RecetasParaRecalcular();
    r->desdeElUltimoMensaje.start();
    r->timer.setInterval(0);
    connect(&r->timer, &QTimer::timeout, this, [this] { pasoDeRecalculo(); });
    r->timer.start();
    m_recalculo = std::move(r);
}

void TDlgPersonalizarABS::pasoDeRecalculo()
{
    Recalculo& r = *m_recalculo;
    if (r.cancelado || WaitPanel.Cancelled || r.siguiente >= r.recetas.size()) {
        terminaRecalculo();
        return;
    }
    const qsizetype hasta = std::min(r.recetas.size(), r.siguiente + 100);
    try {
        m_motor->RecalculaLote(r.recetas, r.siguiente, hasta);
    } catch (const Q11Error& e) {
        terminaRecalculo();
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
        return;
    }
    r.siguiente = hasta;
    if (r.desdeElUltimoMensaje.elapsed() > 250) {
        r.desdeElUltimoMensaje.restart();
        const qint64 pct = r.siguiente * 100 / std::max<qsizetype>(1, r.recetas.size());
        if (WaitPanel.Label)
            WaitPanel.Label->setText(fill(Tra(QStringLiteral("235"), QStringLiteral("Recalculando %s de %s")),
                                          {QString::number(pct) + u'%', QStringLiteral("100%")}));
    }
}

void TDlgPersonalizarABS::terminaRecalculo()
{
    const int id = m_recalculo ? m_recalculo->idAlVolver : 0;
    m_recalculo.reset();
    WaitPanelHide(WaitPanel);
    ShowProgress(QString(), 0);
    Tabla t;
    if (TablaDePestana(m_pestana, t) && t == Tabla::Rec)
        refrescaTabla(Tabla::Rec, id);
}

void TDlgPersonalizarABS::BtnRecetaAIngredienteClick()
{
    const int id = idActual();
    if (m_pestana != Pestana::Rec || id == 0)
        return;
    if (CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("485"),
                                 QStringLiteral("Al convertir una receta en un ingrediente este no aparecerá desglosado "
                                                "en sus componentes en la lista de la compra. Además será "
                                                "responsabilidad de usuario establecer los alérgenos y exclusiones del "
                                                "mismo si corresponde. ¿Desea continuar de todos modos?")),
                             Tra(QStringLiteral("486"), QStringLiteral("Sí=Continua y crea el ingrediente|No=Cancela el proceso")),
                             1, true) != 1)
        return;
    QString nombre = Tra(QStringLiteral("Receta de")) + u' ' + m_motor->Valor(Tabla::Rec, id, QStringLiteral("Nombre")).toString();
    if (!IsDebugOption() && !pide(Tra(QStringLiteral("Añadir")) + u' ' + ActiveTipo(),
                                  Tra(QStringLiteral("Escriba el nombre para el ingrediente")), nombre))
        return;
    if (nombre.trimmed().isEmpty())
        return;
    const int ing = m_motor->RecetaAIngrediente(id, nombre);
    BtnClick(Pestana::Ing);
    localizaId(ing);
}

void TDlgPersonalizarABS::BtnConvertirIng2RecClick()
{
    const int ing = idActual();
    if (m_pestana != Pestana::Ing || ing == 0)
        return;
    const QString caption = Tra(QStringLiteral("Convertir en Receta..."));
    const QString nombre = m_motor->Valor(Tabla::Ing, ing, QStringLiteral("Nombre")).toString().toUpper();
    const int rec = m_motor->IngredienteAReceta(ing);
    if (rec == 0) {
        informa(caption, u'"' + nombre + QStringLiteral("\" ") + Tra(QStringLiteral("ya existe como receta")) + QStringLiteral("!!"));
        return;
    }
    const int c = CallMessageDlgChoice(caption,
                                       Tra(QStringLiteral("Se convirtió el ingrediente")) + QStringLiteral(" \"") + nombre +
                                           QStringLiteral("\" ") + Tra(QStringLiteral("en una receta. ¿Qué desea hacer ahora?")),
                                       Tra(QStringLiteral("Continuar=Sigue en la ventana de ingredientes.|Ver=Muestra la "
                                                          "receta creada.")),
                                       1, true);
    if (c == 2) {
        LastRecIdClicked = rec;
        BtnClick(Pestana::Rec);
        localizaId(rec);
    }
}

void TDlgPersonalizarABS::BtnCsvClick()
{
    Tabla t;
    if (!TablaDePestana(m_pestana, t) || !m_motor->bancoCargado())
        return;
    m_choices->ExportToCSV(m_motor->NombreCsv(t), m_motor->CsvDeNombres(t));
}

void TDlgPersonalizarABS::DicEditar()
{
    const int id = idActual();
    if (m_pestana != Pestana::Dic || id == 0)
        return;
    QString texto = m_motor->Valor(Tabla::Dic, id, QStringLiteral("Texto")).toString();
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo texto...")), texto) ||
        texto.trimmed().isEmpty())
        return;
    m_motor->EditarTextoDiccionario(id, texto);
    refrescaTabla(Tabla::Dic, id);
}

void TDlgPersonalizarABS::DicAnadir()
{
    if (m_pestana != Pestana::Dic || !m_motor->bancoCargado())
        return;
    QString key;
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo KEY...")), key) ||
        key.trimmed().isEmpty())
        return;
    if (!m_motor->Filas(Tabla::Dic).isEmpty()) {
        for (const Fila& f : m_motor->Filas(Tabla::Dic))
            if (f.nombre == key.trimmed())
                return;
    }
    QString texto;
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo texto...")), texto) ||
        texto.trimmed().isEmpty())
        return;
    m_motor->AnadirTextoDiccionario(key.trimmed(), texto);
    refrescaTabla(Tabla::Dic);
}

void TDlgPersonalizarABS::DicBorrar()
{
    const int id = idActual();
    if (m_pestana != Pestana::Dic || id == 0)
        return;
    m_motor->Eliminar(Tabla::Dic, id);
    refrescaTabla(Tabla::Dic);
}

void TDlgPersonalizarABS::DicCrear()
{
    if (m_pestana != Pestana::Dic || !m_motor->bancoCargado())
        return;
    const int n = m_motor->CrearDiccionario();
    refrescaTabla(Tabla::Dic);
    informa(Tra(QStringLiteral("Crear Diccionario")),
            Tra(QStringLiteral("El número de palabras añadidas es")) + u' ' + QString::number(n));
}

void TDlgPersonalizarABS::PideValorDeCampo(const QString& caption, const QString& campo, double maximo, double minimo)
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0)
        return;
    const bool decimal = m_motor->CampoDecimal(t, campo);
    const double actual = m_motor->Valor(t, id, campo).toDouble();
    double valor = 0;
    if (decimal) {
        // Decimals are kept: typed as text, read by the number rule of the editor.
        QString texto = QString::number(actual, 'g', 15);
        if (!pide(caption, QString(), texto))
            return;
        const std::optional<double> leido = Motor::LeeValorTecleado(texto, true);
        if (!leido) {
            CallBeep();
            return;
        }
        valor = *leido;
    } else {
        int entero = int(std::lround(actual));
        if (!pedirEntero || !pedirEntero(caption, int(std::lround(minimo)), int(std::lround(maximo)), entero))
            return;
        valor = entero;
    }
    m_motor->PonValorDeCampo(t, id, campo, valor, minimo, maximo);
    refrescaTabla(t, id);
}

// ------------------------------------------------------------ Bancos page

void TDlgPersonalizarABS::RefrescaListaDeBancos()
{
    const QStringList lista = m_carpeta->Lista();
    QStringList actual;
    for (int i = 0; i < LbxBancos->count(); ++i)
        actual << LbxBancos->item(i)->text();
    if (lista == actual)
        return;
    const QString seleccionado = bancoSeleccionado();
    {
        const QSignalBlocker block(LbxBancos);
        LbxBancos->clear();
        LbxBancos->addItems(lista);
    }
    const QString editado = QFileInfo(m_motor->vm().BancoActual).completeBaseName();
    if (!seleccionaBanco(editado) && !seleccionaBanco(seleccionado) && LbxBancos->count() > 0)
        LbxBancos->setCurrentRow(0);
    LbxBancosClick();
}

QString TDlgPersonalizarABS::bancoSeleccionado() const
{
    const QListWidgetItem* item = LbxBancos->currentItem();
    return item ? item->text() : QString();
}

bool TDlgPersonalizarABS::seleccionaBanco(const QString& nombre)
{
    if (nombre.isEmpty())
        return false;
    for (int i = 0; i < LbxBancos->count(); ++i)
        if (LbxBancos->item(i)->text().compare(nombre, Qt::CaseInsensitive) == 0) {
            LbxBancos->setCurrentRow(i);
            return true;
        }
    return false;
}

void TDlgPersonalizarABS::LbxBancosClick()
{
    const QString nombre = bancoSeleccionado();
    hechos = nombre.isEmpty() ? HechosDeBanco{} : LeeHechosDeBanco(m_carpeta->Ruta(nombre));
    const QString editado = QFileInfo(m_motor->UltimoBancoCargado).completeBaseName();
    for (int i = 0; i < LbxBancos->count(); ++i) {
        QListWidgetItem* item = LbxBancos->item(i);
        QFont f = item->font();
        f.setBold(m_motor->bancoCargado() && item->text().compare(editado, Qt::CaseInsensitive) == 0);
        item->setFont(f);
    }
    QString texto;
    if (!nombre.isEmpty()) {
        const auto linea = [&](const char* what, int n) {
            texto += Tra(QString::fromUtf8(what)) + QStringLiteral(": ") + QString::number(n) + u'\n';
        };
        texto = nombre.toUpper() + QStringLiteral("\n\n");
        linea("S.I.N.", hechos.NumSit);
        linea("Ingredientes", hechos.NumIng);
        linea("Familias", hechos.NumFam);
        linea("Recetas", hechos.NumRec);
        linea("Grupos", hechos.NumGru);
        linea("Tipologías", hechos.NumPal);
        linea("Equivalencias", hechos.NumEqu);
        linea("Alérgenos", hechos.NumAle);
        linea("Nutrientes", hechos.NumNut);
        linea("Diccionario", hechos.NumDic);
        linea("Formatos", hechos.NumFor);
    }
    LblHechos->setText(texto);
    if (m_paneles)
        m_paneles->repintaBancos();
    const QString ruta = nombre.isEmpty() ? QString() : m_carpeta->Ruta(nombre);
    const bool cargado = !nombre.isEmpty() && QDir::fromNativeSeparators(m_motor->vm().BancoActual)
                                                  .contains(u'/' + nombre + u'.', Qt::CaseInsensitive) &&
                         m_motor->bancoCargado();
    const QFileInfo info(ruta);
    if (auto* b = findChild<QPushButton*>(QStringLiteral("BtnCargarBanco")))
        b->setEnabled(!nombre.isEmpty() && !cargado);
    for (const char* name : {"BtnRenombrarBanco", "BtnDuplicarBanco", "BtnEliminarBanco"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(!nombre.isEmpty() && info.isReadable());
}

bool TDlgPersonalizarABS::BtnCargarBancoClick()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return false;
    if (GuardaElBancoTRV(false) == ResultadoGuardado::Cancelado)
        return false;
    m_motor->CargarBanco(m_carpeta->Ruta(nombre));
    SetModificado(m_motor->Modificado());
    MuestraBancoEnEdicion();
    LbxBancosClick();
    for (Tabla t : Tablas())
        pagina(t)->model->setRows({});
    LastRecIdClicked = LastSupIdClicked = 0;
    return true;
}

bool TDlgPersonalizarABS::escribeEnUnNuevoNombreSiEsElCargado(const QString& origen, const QString& nuevo)
{
    const bool esElCargado = m_motor->bancoCargado() &&
                             QFileInfo(m_motor->vm().BancoActual).completeBaseName() == origen;
    if (esElCargado)
        m_motor->CambiarRutaDelBanco(m_carpeta->Ruta(nuevo));
    return esElCargado;
}

// A bank name without the characters a file name cannot hold; otherwise the
// user is told which they are (message 227).
bool TDlgPersonalizarABS::nombreDeBancoAdmitido(const QString& nombre)
{
    if (NombreDeFicheroValido(nombre))
        return true;
    informa(Tra(QStringLiteral("Atención")),
            Tra(QStringLiteral("227"), QStringLiteral("Ha usado carácteres no válidos en el nombre de un archivo. Repita "
                                                      "la operación sin usar los caracteres")) +
                QStringLiteral(" \"") + CaracteresNoValidos() + QStringLiteral("\"."));
    return false;
}

void TDlgPersonalizarABS::BtnDuplicarBancoClick()
{
    const QString origen = bancoSeleccionado();
    if (origen.isEmpty())
        return;
    QString nombre = m_carpeta->NombreParaCopia(origen);
    if (!pide(Tra(QStringLiteral("Duplicar Banco de Datos")),
              Tra(QStringLiteral("226"), QStringLiteral("Escriba el nombre que desea asignar a la copia del banco de datos")) +
                  QStringLiteral(" \"") + origen.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty() || nombre.trimmed() == origen)
        return;
    if (!nombreDeBancoAdmitido(nombre))
        return;
    m_carpeta->Duplicar(origen, nombre);
    RefrescaListaDeBancos();
    if (seleccionaBanco(nombre))
        BtnCargarBancoClick();
}

void TDlgPersonalizarABS::BtnRenombrarBancoClick()
{
    const QString origen = bancoSeleccionado();
    if (origen.isEmpty())
        return;
    QString nombre = origen;
    if (!pide(Tra(QStringLiteral("Renombrar Banco de Datos")),
              Tra(QStringLiteral("236"), QStringLiteral("Escriba el nombre que desea asignar al banco de datos")) +
                  QStringLiteral(" \"") + origen.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty() || nombre.trimmed() == origen)
        return;
    if (!nombreDeBancoAdmitido(nombre))
        return;
    m_carpeta->Renombrar(origen, nombre);
    // The working copy of a renamed loaded bank belongs to the new name now:
    // saving it must never bring the old file back.
    const bool eraElCargado = escribeEnUnNuevoNombreSiEsElCargado(origen, nombre);
    RefrescaListaDeBancos();
    if (seleccionaBanco(nombre)) {
        if (eraElCargado) {
            MuestraBancoEnEdicion();
            LbxBancosClick();
        } else {
            BtnCargarBancoClick();
        }
    }
}

void TDlgPersonalizarABS::BtnEliminarBancoClick()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    if (CallMessageDlgChoice(Tra(QStringLiteral("228"), QStringLiteral("Eliminar Banco de Datos")),
                             fill(Tra(QStringLiteral("229"),
                                      QStringLiteral("Se procede a eliminar el banco de datos \"%s\". ¿Confirma la operación?")),
                                  {nombre.toUpper()}),
                             Tra(QStringLiteral("230"),
                                 QStringLiteral("Sí=Se elimina el fichero.|No=Cancela la operación de eliminación.")),
                             2, true) != 1)
        return;
    const bool esElCargado = m_motor->bancoCargado() &&
                             QFileInfo(m_motor->vm().BancoActual).completeBaseName() == nombre;
    if (esElCargado && m_motor->Modificado() &&
        CallMessageDlgChoice(Tra(QStringLiteral("Eliminar Banco de Datos")),
                             Tra(QStringLiteral("El banco que se elimina tiene cambios sin guardar, que se perderán. "
                                                "¿Desea continuar?")),
                             Tra(QStringLiteral("Sí|No")), 2, true) != 1)
        return;
    // A deleted bank is never written back: its working copy is closed.
    if (esElCargado) {
        m_motor->CerrarBanco();
        for (Tabla t : Tablas())
            pagina(t)->model->setRows({});
        MuestraBancoEnEdicion();
    }
    m_carpeta->Eliminar(nombre);
    RefrescaListaDeBancos();
    LbxBancosClick();
}

void TDlgPersonalizarABS::EstablecerComoHabitual()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    const bool yaCargado = m_motor->bancoCargado() &&
                           QFileInfo(m_motor->vm().BancoActual).completeBaseName() == nombre;
    if (!yaCargado && !BtnCargarBancoClick())
        return;
    const QString fichero = nombre + QStringLiteral(".VM11B");
    m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), fichero);
    informa(Tra(QStringLiteral("Establecer como Banco Habitual")),
            fill(Tra(QStringLiteral("Se estableció el banco \"%s\" como habitual.")), {fichero.toUpper()}));
}

void TDlgPersonalizarABS::ImportarBancoDe70()
{
    const QString titulo = Tra(QStringLiteral("Importar de Banco de Orvane 7 y 7.1"));
    const QString pregunta =
        Tra(QStringLiteral("237"),
            QStringLiteral("El proceso de convertir un \"Banco de Alimentos\" de la versión 7.0 o 7.1 a la 8.0 se compone "
                           "de las siguientes partes:\r\n\r\n1.- Seleccionar el fichero VMB a convertir.\r\n2.- Seleccionar "
                           "los tipos (antes Formatos) a incluir en la BDA.\r\n3.- Indicar el nombre del nuevo Banco de "
                           "Alimentos\r\n\r\n¿Desea iniciar este proceso?"));
    const QString botones =
        Tra(QStringLiteral("238"), QStringLiteral("Sí=Inicia el proceso de conversión.|No=Cancela el proceso."));
    if (CallMessageDlgChoice(titulo, pregunta, botones, 2, true) != 1)
        return;

    auto& ini = m_context.appIni();
    QString carpeta = ini.ReadString(kIniSection, QStringLiteral("LastDirImport7"), QString());
    if (carpeta.isEmpty()) {
        // Where the older installations kept their banks.
        for (const char* d : {"C:\\Orvane\\Orvane7\\Bancos", "C:\\Orvane\\Orvane7.1\\Bancos"})
            if (QFileInfo(QString::fromLatin1(d)).isDir()) {
                carpeta = QString::fromLatin1(d);
                break;
            }
        if (carpeta.isEmpty())
            carpeta = QDir::rootPath();
    }
    const QString origen =
        pedirFicheroAbrir ? pedirFicheroAbrir(Tra(QStringLiteral("Seleccione el fichero de datos que desea usar...")), carpeta,
                                              QStringLiteral("VMB Orvane 7 (*.VMB)|*.VMB"))
                          : QString();
    if (origen.isEmpty())
        return;

    const PlantillasDe70 encontradas = BuscaPlantillasDe70(origen);
    const std::optional<QStringList> elegidas =
        elegirPlantillas ? elegirPlantillas(Tra(QStringLiteral("Seleccione los Formatos que desea importar en el banco: "))
                                                + QFileInfo(origen).fileName(),
                                            encontradas.ficheros)
                         : std::nullopt;
    if (!elegidas || elegidas->isEmpty())
        return;

    QString nombre = QFileInfo(origen).completeBaseName();
    if (!pide(Tra(QStringLiteral("Nombre del Banco de Datos")),
              Tra(QStringLiteral("236"), QStringLiteral("Escriba el nombre del nuevo banco de datos")), nombre))
        return;
    nombre = nombre.trimmed();
    if (nombre.isEmpty() || !nombreDeBancoAdmitido(nombre))
        return;
    const QString fichero = (nombre + QStringLiteral(".VM11B")).toUpper();
    // A bank of that name is replaced only when the user says so.
    if (m_carpeta->Existe(nombre)) {
        const QString texto = fill(Tra(QStringLiteral("473"), QStringLiteral("El fichero \"%s\" ya existe. ¿Que desea hacer?")),
                                   {fichero});
        const QString opciones = Tra(QStringLiteral("Sobreescribir=Volver a importar el fichero (el fichero actual quedará "
                                                    "será sustituido por el nuevo)|Cancelar=Cancela el proceso de importación"));
        if (CallMessageDlgChoice(titulo, texto, opciones, 2, true) != 1)
            return;
    }

    PlantillasDe70 plantillas{encontradas.carpeta, *elegidas};
    ResultadoDe70 resultado = ResultadoDe70::Cancelado;
    try {
        resultado = ConvierteBancoDe70(QDir(m_context.dataRoot()).absolutePath(), origen, plantillas, nombre,
                                       [](const QString& texto) { return WaitPanelStep(WaitPanel, texto); });
    } catch (...) {
        WaitPanelHide(WaitPanel);
        throw;
    }
    WaitPanelHide(WaitPanel);
    if (resultado != ResultadoDe70::Escrito)
        return;
    ini.WriteString(kIniSection, QStringLiteral("LastDirImport7"), QFileInfo(origen).absolutePath());
    m_carpeta->Registrar(nombre);
    informa(Tra(QStringLiteral("Importar de 7.0 y 7.1")),
            Tra(QStringLiteral("239"), QStringLiteral("El proceso de conversión a finalizado. El fichero ha sido reconvertido "
                                                      "al formato de Orvane 11 con el nombre de")) +
                QStringLiteral(" \"") + fichero + QStringLiteral("\"."));
    RefrescaListaDeBancos();
}

void TDlgPersonalizarABS::ImportarBancoDeQ8()
{
    const QString carpeta = m_context.appIni().ReadString(kIniSection, QStringLiteral("ImportarBancoDeQ8"), QDir::homePath());
    const QString origen = pedirFicheroAbrir ? pedirFicheroAbrir(Tra(QStringLiteral("Importar Banco de Velmora 8")), carpeta,
                                                                 QStringLiteral("Velmora 8 Bank (*.VM8B)|*.VM8B"))
                                             : QString();
    if (origen.isEmpty())
        return;
    const QString propio = QFileInfo(origen).completeBaseName();
    if (!nombreDeBancoAdmitido(propio))
        return;
    // An import never writes over a bank of the folder.
    const QString nombre = m_carpeta->NombreLibre(propio);
    ImportaBancoDeQ8EnBancoNuevo(QDir(m_context.dataRoot()).absolutePath(), origen, nombre);
    m_carpeta->Registrar(nombre);
    RefrescaListaDeBancos();
    if (seleccionaBanco(nombre))
        BtnCargarBancoClick();
}

void TDlgPersonalizarABS::GuardarParaCompartir()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    const QString dir = m_context.appIni().ReadString(kIniSection, QStringLiteral("LastDirGuardarParaCompartir"), QDir::homePath());
    const QString destino = pedirFicheroGuardar
                                ? pedirFicheroGuardar(Tra(QStringLiteral("Guardar para compartir...")),
                                                      QDir(dir).filePath(nombre + QStringLiteral(".VM11B")),
                                                      QStringLiteral("Velmora 11 BDA (*.VM11B)|*.VM11B"))
                                : QString();
    if (destino.isEmpty())
        return;
    // The saved state of the selected bank, read through a connection of its own.
    db::Database origen;
    db::OpenOptions options;
    options.readOnly = true;
    origen.open(m_carpeta->Ruta(nombre), options);
    origen.backupTo(destino);
    origen.close();
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_context.appIni().WriteString(kIniSection, QStringLiteral("LastDirGuardarParaCompartir"),
                                   QFileInfo(destino).absolutePath());
    informa(Tra(QStringLiteral("Guardar para compartir...")),
            fill(Tra(QStringLiteral("505"), QStringLiteral("El fichero \"%s\" se ha guardado para compartir en \"%s\"")),
                 {(nombre + QStringLiteral(".VM11B")).toUpper(), QDir::toNativeSeparators(destino).toUpper()}));
}

// ------------------------------------------------------------------ drops

void TDlgPersonalizarABS::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TDlgPersonalizarABS::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    const QString file = urls.first().toLocalFile();
    QWidget* panel = pagina(Tabla::Rec)->panel;
    const bool sobreReceta = (m_pestana == Pestana::Rec || m_pestana == Pestana::Sup) && panel->isVisible() &&
                             panel->rect().contains(panel->mapFrom(this, event->position().toPoint()));
    event->acceptProposedAction();
    if (!sobreReceta)
        return;
    const QString ext = QFileInfo(file).suffix().toUpper();
    if (ext == u"JPG" || ext == u"JPEG" || ext == u"BMP") {
        const int id = idActual();
        if (id == 0)
            return;
        m_paneles->FicheroRecibidoConDrag = file;
        ejecuta([&] { m_paneles->ComandosFoto(id); });
        m_paneles->FicheroRecibidoConDrag.clear();
    } else {
        informa(Tra(QStringLiteral("411"), QStringLiteral("Formato de Imagen")),
                Tra(QStringLiteral("412"), QStringLiteral("Para incluir una imagen a una receta es necesario que este sea en "
                                                          "formato JPG o BMP y \"soltarlo\" sobre las características de la "
                                                          "receta.")));
    }
}

// ----------------------------------------------------------- maintenance

#ifdef Q11_DEVELOPER_TOOLS

void TDlgPersonalizarABS::MenuUtilidades(int item)
{
    if (!m_motor->bancoCargado() || item < 1)
        return;
    switch (item) {
    case 1: {
        int n = m_context.appIni().ReadInteger(kIniSection, QStringLiteral("MnuDebugAñadirIngredientesAleatorios"), 10);
        QString texto = QString::number(n);
        if (!pide(windowTitle(), QStringLiteral("1 - 1000"), texto))
            return;
        n = std::clamp(texto.toInt(), 1, 1000);
        m_context.appIni().WriteInteger(kIniSection, QStringLiteral("MnuDebugAñadirIngredientesAleatorios"), n);
        AnadirIngredientesAleatorios(n);
        break;
    }
    case 2: {
        const QString file = pedirFicheroGuardar ? pedirFicheroGuardar(Tra(QStringLiteral("Exportar Textos para Google...")),
                                                                       QDir::home().filePath(QStringLiteral("RecetasParaGoogle.txt")),
                                                                       QStringLiteral("Texto (*.txt)|*.txt"))
                                                 : QString();
        if (!file.isEmpty())
            ExportarTextosParaGoogle(file);
        break;
    }
    case 3: BtnClick(Pestana::Rec); BtnRecalcularTodasClick(false); break;
    case 4: SalDesdeSodio(); break;
    case 5: AbrirCopiaDelFichero(); break;
    case 6: ActualizaDesdeUsda2016(); break;
    case 11: VerDbUsa2021(); break;
    case 12: VerDbUsa2016(); break;
    case 7: {
        // Today's changed rows, as a copy in the database browser.
        m_motor->vm().Llenar_CdsCambios(DateOf(NowLocal()));
        dataset::DataSet cds;
        cds.addFieldDef(QStringLiteral("TagTabla"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Id1"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Id2"), dataset::FieldType::Integer);
        cds.addFieldDef(QStringLiteral("Borrado"), dataset::FieldType::Boolean);
        cds.addFieldDef(QStringLiteral("FechaRecUtc"), dataset::FieldType::DateTime);
        cds.createDataSet();
        for (const CambioReg& c : m_motor->vm().CdsCambios) {
            cds.append();
            cds.fieldByName(u"TagTabla").setAsInteger(c.TagTabla);
            cds.fieldByName(u"Id1").setAsInteger(c.Id1);
            if (c.Id2)
                cds.fieldByName(u"Id2").setAsInteger(*c.Id2);
            cds.fieldByName(u"Borrado").setAsBoolean(c.Borrado);
            cds.fieldByName(u"FechaRecUtc").setAsDateTime(c.FechaRecUtc);
            cds.post();
        }
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          {{QStringLiteral("CdsCambios"), BrowsableDataset::Memory, nullptr, {}, &cds, {}, {}}}, this);
        break;
    }
    case 10:
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          DatabaseEntries(QStringLiteral("LocalVm"), m_motor->vm().database()), this);
        break;
    case 8:
        m_motor->vm().database().exec(QStringLiteral("DELETE FROM \"Borrados\""));
        SetModificado(true);
        [[fallthrough]];
    case 9:
        ShowDatabasesLive(QStringLiteral("LocalVm:TVM_Q11"),
                          {{QStringLiteral("Borrados"), BrowsableDataset::Table, &m_motor->vm().database(),
                            QStringLiteral("Borrados"), nullptr, {}, {}}},
                          this);
        break;
    case 13:
        m_motor->vm().PostEnLineasBool(QStringLiteral("EsFitness"), !m_motor->vm().GetEnLineasBool(QStringLiteral("EsFitness")));
        SetModificado(true);
        break;
    case 18: {
        const QString informe = m_motor->vm().Revisar();
        if (Hooks().showText)
            Hooks().showText(Tra(QStringLiteral("Revisar...")), informe);
        break;
    }
    default: break;
    }
}

TDlgDbUsa2016* TDlgPersonalizarABS::VerDbUsa2016()
{
    if (!m_usa2016) {
        m_usa2016 = new TDlgDbUsa2016(m_context, *m_motor, this);
        m_usa2016->ingredienteActual = [this] {
            const Pagina* p = pagina(Tabla::Ing);
            return p ? p->model->idAt(p->grid->currentIndex().row()) : 0;
        };
        if (!m_usa2016->Abrir()) {
            delete m_usa2016;
            return nullptr;
        }
    }
    m_usa2016->Refresca();
    m_usa2016->show();
    m_usa2016->raise();
    return m_usa2016;
}

TDlgDbUsa2016* TDlgPersonalizarABS::DbUsa2016Abierto() const
{
    return m_usa2016 && m_usa2016->isVisible() && m_usa2016->abierto() ? m_usa2016.data() : nullptr;
}

TDlgDbUsa2021* TDlgPersonalizarABS::VerDbUsa2021()
{
    if (!m_usa2021) {
        m_usa2021 = new TDlgDbUsa2021(m_context, *m_motor, this);
        m_usa2021->alMostrarIngredientesDelBanco = [this] { BtnClick(Pestana::Ing); };
        m_usa2021->alCambiarBanco = [this] {
            SetModificado(true);
            refrescaTabla(Tabla::Nut);
        };
        if (!m_usa2021->Abrir()) {
            delete m_usa2021;
            return nullptr;
        }
    }
    m_usa2021->show();
    m_usa2021->raise();
    return m_usa2021;
}

void TDlgPersonalizarABS::ActualizaDesdeUsda2016()
{
    // A fresh window of its own for the run, released at the end so that the
    // next use loads it again.
    delete m_usa2016;
    if (!VerDbUsa2016())
        return;
    m_usa2016->hide();
    m_usa2016->setEnabled(false);
    BtnClick(Pestana::Ing);
    QString lista;
    try {
        lista = Usda::ActualizaDesdeSR2016(m_usa2016->valores(), *m_motor);
    } catch (...) {
        delete m_usa2016;
        SetModificado(m_motor->Modificado());
        throw;
    }
    delete m_usa2016;
    SetModificado(true);
    if (Hooks().showText)
        Hooks().showText(Tra(QStringLiteral("Actualiza todos los nutrientes desde USDA2016...")), lista);
    BtnClick(Pestana::Rec);
    BtnRecalcularTodasClick(false);
}

void TDlgPersonalizarABS::AnadirIngredientesAleatorios(int n)
{
    BtnClick(Pestana::Ing);
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->AnadirIngredientesAleatorios(n, [](qint64, qint64, const QString& texto) {
        ShowProgress(texto, 1);
        return true;
    });
    refrescaTabla(Tabla::Ing);
}

void TDlgPersonalizarABS::SalDesdeSodio()
{
    BtnClick(Pestana::Ing);
    m_motor->SalDesdeSodio();
    if (m_motor->Modificado()) {
        BtnClick(Pestana::Rec);
        BtnRecalcularTodasClick(false);
    }
}

void TDlgPersonalizarABS::ExportarTextosParaGoogle(const QString& file)
{
    BtnClick(Pestana::Rec);
    QString texto;
    db::Query q(m_motor->vm().database(), QStringLiteral("SELECT \"Id\", \"Nombre\", \"Elaboracion\" FROM \"Rec\" ORDER BY \"Nombre\""));
    while (q.next()) {
        texto += q.text(0) + QStringLiteral("_1: ") + q.text(1) + QStringLiteral("\r\n");
        texto += q.text(0) + QStringLiteral("_2: ") + QString(q.text(2)).replace(QStringLiteral("\r\n"), QStringLiteral("<13><10>")) +
                 QStringLiteral("\r\n");
    }
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0)
        throw AppError(QStringLiteral("E2090FB: No se puede escribir ") + file);
    f.close();
    ShowInExplorer(file);
}

void TDlgPersonalizarABS::AbrirCopiaDelFichero()
{
    // The copy for another program lives in the program's own Temp folder,
    // owner-only, and goes when the editor closes.
    const QString temp = QDir(m_context.dataRoot()).filePath(QStringLiteral("Temp"));
    QDir().mkpath(temp);
    const QString copia = QDir(temp).filePath(QFileInfo(m_motor->vm().copiaTemporal()).completeBaseName() + QStringLiteral(".ABS"));
    QFile::remove(copia);
    m_motor->vm().database().backupTo(copia);
    QFile::setPermissions(copia, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_copiaSinCifrar = copia;
    OpenDocument(copia);
}

#endif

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

void TDlgPersonalizarABS::BtnPlatvistaClick()
{
    // The photo library in recipe mode over the bank being edited: its file
    // name and its recipes in id order.
    const RecipePhotosLink& link = m_context.moduleTable<RecipePhotosLink>();
    if (!link.open) {
        informa(Tra(QStringLiteral("Platvista...")), Tra(QStringLiteral("La fototeca no está disponible.")));
        return;
    }
    RecipePhotosLink::Recipes recipes;
    TVM_Q11& vm = motor().vm();
    if (vm.estaAbierta()) {
        db::Query q(vm.database(), QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Rec\" ORDER BY \"Id\""));
        while (q.next())
            recipes.append({q.integer(0), q.text(1)});
    }
    link.open(this, vm.BancoActual, recipes);
}
