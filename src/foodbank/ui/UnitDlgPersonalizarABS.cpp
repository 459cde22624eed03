// The bank editor window's construction and wiring: its pages and buttons,
// the frame shared with the panels, the opening step, the tabs, the grids'
// rows and the filter. Its commands live in BankEditorWindow*.cpp.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "foodbank/ui/BankEditorWindowParts.h"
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

// Sets up a window that edits one food bank through a Motor, which holds the data and reports back
// through callbacks. construye makes the pages, and BtnClick is the hub afterwards: it switches
// tab, and refrescaTabla copies the Motor's rows into that page's model, filters them and selects
// one. Row changes pass through alCambiarFila to the buttons and detail panels, while user
// commands run inside ejecuta, which handles their errors. The callbacks are installed before
// construye, and the panel frames come after it because they work on the finished pages.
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
            // An invalid clock lets the first recipe of the next run appear at once instead of
            // waiting out the 250 ms.
            reloj->invalidate();
            return;
        }
        // With calls at 0, 100, 200 and 260 ms, the first and last are shown and the two between
        // are skipped, which keeps repainting from slowing the recalculation.
        if (reloj->isValid() && reloj->elapsed() < 250)
            return;
        reloj->start();
        *mostrado = true;
        WaitPanelShow(WaitPanel, m_motor->TextoRecalculandoReceta(linea, total, id));
    };
    // The button does not exist until construye has made it, so a change reported before then is
    // dropped.
    m_motor->alCambiarModificado = [this](bool on) {
        if (!BtnGuardar)
            return;
        BtnGuardar->BtnState = on ? PaintedButtonState::AtRest : PaintedButtonState::Disabled;
        BtnGuardar->RepaintButton();
    };
    // The pedir and elegir members are replaceable functions: commands ask through them instead of
    // opening a dialog directly, and these are the defaults.
    pedirTexto = [](const QString& title, const QString& prompt, QString& value) {
        return InputTextDlg(title, prompt, value, 1);
    };
    pedirFicheroGuardar = [](const QString& title, const QString& proposed, const QString& filter) {
        QString file = proposed;
        // The variable goes in as the proposed name and comes out as the chosen one. A cancelled
        // dialog gives an empty string, which callers must take as no file.
        return SelectFileDlg(file, filter, title, true) ? file : QString();
    };
    pedirFicheroAbrir = [](const QString& title, const QString& folder, const QString& filter) {
        // The trailing slash hands the dialog a folder without a file name; an empty folder stays
        // empty, since a lone slash would mean the root.
        QString file = folder.isEmpty() ? QString() : folder + u'/';
        return SelectFileDlg(file, filter, title, false) ? file : QString();
    };
    elegirPlantillas = [this](const QString& caption, const QStringList& ficheros) -> std::optional<QStringList> {
        TDlgSelect* d = DlgSelect();
        // DlgSelect() hands out a dialog that is not created here, so whatever an earlier use left
        // in it is reset before the lists are filled.
        d->ResetDlgSelect();
        // Candidates start on the side that is not imported, and the result is read from LbxSi, so
        // the user has to move across each format wanted.
        d->LbxNO->addItems(ficheros);
        // The dialog translates its own texts as it shows: these go after that.
        QTimer::singleShot(0, d, [this, d, caption] {
            d->setWindowTitle(caption);
            d->LblSi->setText(Tra(QStringLiteral("Formatos a Importar")));
            d->LblNO->setText(Tra(QStringLiteral("Formatos que no se importarán")));
        });
        // The event loop started by exec is what runs the zero timer above. Cancelling returns
        // nullopt, which differs from an empty list: that means the user accepted with nothing
        // chosen.
        if (d->exec() != QDialog::Accepted)
            return std::nullopt;
        QStringList elegidos;
        for (int i = 0; i < d->LbxSi->count(); ++i)
            elegidos << d->LbxSi->item(i)->text();
        return elegidos;
    };
    // The value dialog is made on first use and kept as a child of the window; valor is both the
    // starting number and the place for the answer.
    pedirEntero = [this](const QString& caption, int minimo, int maximo, int& valor) {
        if (!m_valor)
            m_valor = new TDlgValor(this);
        return m_valor->Execute(minimo, maximo, valor, caption, QStringLiteral("0"), QChar());
    };
    m_choices = new SharedChoiceMenus(context, this);
    setAcceptDrops(true);
    construye();
    // Row signals are already connected by now, and alCambiarFila tests m_paneles because the
    // pages exist before their panel frames do.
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
    // The Pagina records have no Qt parent, so the map owns them and they are freed by hand. Their
    // widgets are not deleted here; they belong to the window's widget tree.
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

// Builds the left column of tab buttons and filter, the stack of pages and the bottom bar. It runs
// once, from the constructor, and the rest of the class relies on the widgets and page records it
// leaves.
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
    // The order here is the order on screen. It is independent of the page order, because each
    // button carries its own Pestana value.
    const QList<QPair<Pestana, QString>> botones = {
        {Pestana::Bancos, "BtnBancos"}, {Pestana::Sit, "BtnSIT"}, {Pestana::Ing, "BtnING"},
        {Pestana::Fam, "BtnFAM"},       {Pestana::Rec, "BtnREC"}, {Pestana::Sup, "BtnSUP"},
        {Pestana::Gru, "BtnGru"},       {Pestana::Pal, "BtnPAL"}, {Pestana::Equ, "BtnEQU"},
        {Pestana::Ale, "BtnALE"},       {Pestana::Nut, "BtnNUT"}, {Pestana::Dic, "BtnDIC"}};
    for (const auto& [p, name] : botones) {
        PaintedImageButton* b = boton(name, Tra(HintDePestana(p)), trampa);
        b->setMinimumHeight(30);
        // BtnClick walks this map to paint one button pressed and the others at rest.
        tabButtons.insert(p, b);
        column->addWidget(b);
        // The capture p = p makes a copy of the tab, since C++17 does not let a lambda capture a
        // structured binding by its plain name.
        connect(b, &PaintedImageButton::clicked, this, [this, p = p] { ejecuta([&] { BtnClick(p); }); });
    }
    column->addSpacing(12);
    LblFiltro = new QLabel(Tra(QStringLiteral("Texto a Filtrar")), trampa);
    TxtFiltro = new QLineEdit(trampa);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->installEventFilter(this);
    // Filtering follows each change of the text, including changes made by code, which is why
    // BtnClick blocks this signal while it clears the box.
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
        // A single TDlgMenu serves this button, the extra bank commands and the grids' context
        // menus, so it is created by whichever is used first.
        if (!m_menu)
            m_menu = new TDlgMenu(this);
        m_menu->ResetMenu();
        // MenuUtilidades receives only the number of the chosen entry, so the order of this list
        // is part of its contract. The indexes 12 and 13 to 16 tested below are positions here
        // too, and inserting an entry shifts them.
        const QStringList items = {
            "Añadir ingredientes aleatorios...", "Exportar Textos para Google...", "Recalcular Todas las recetas...",
            "Pasar valores de SODIO a SAL...", "Abrir una copia del fichero...",
            "Actualiza todos los nutrientes desde USDA2016...", "Ver Tabla CdsCambios...", "Vaciar la tabla de borrados",
            "Ver Tabla Borrados...", "Ver LocalVM...", "Ver DB USA 2021...", "Ver DB Usa 2016...",
            "Marcar este banco como Fitness", "Crear Ejercicios de Fitness...", "Repasar ING con proteinas A.V.S.",
            "Crear Proteinas Veg+Ani+SD (TRV)...", "Compactar...", "Revisar..."};
        // bancoCargado is tested first so that the bank's flag is read only when there is a bank
        // to read it from.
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
    // The banks page takes index 0 and the tables follow in the order of Tablas(). PaginaDePestana
    // must return indexes that agree with this order, since BtnClick passes them straight to the
    // stack.
    m_paginas->addWidget(construyeBancos());
    for (Tabla t : Tablas())
        m_paginas->addWidget(construyeTabla(t));
    row->addWidget(m_paginas, 1);

    // Bottom bar: the edited bank, then "Importar...", "Guardar" and "Cerrar".
    LblBanco = new QLabel(ImaBottom);
    LblBanco->setObjectName(QStringLiteral("LblBanco"));
    BtnImportar = boton(QStringLiteral("BtnImportar"), Tra(QStringLiteral("Importar...")), ImaBottom);
    BtnGuardar = boton(QStringLiteral("BtnGuardar"), Tra(QStringLiteral("Guardar")), ImaBottom);
    // Inserting at 0, 1 and 2 puts these before the buttons the base dialog already placed, and
    // the stretch of 1 gives the label the spare width.
    BottomLayout()->insertWidget(0, LblBanco, 1);
    BottomLayout()->insertWidget(1, BtnImportar);
    BottomLayout()->insertWidget(2, BtnGuardar);
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    for (PaintedImageButton* b : {BtnImportar, BtnGuardar, BtnOK})
        BtnVrAutoSize(b);
    BtnCancelar->hide();
    BtnAyuda->hide();
    connect(BtnGuardar, &PaintedImageButton::clicked, this, [this] {
        // Disabled is a state held in BtnState for painting, so the handler checks it itself
        // before saving.
        if (BtnGuardar->BtnState == PaintedButtonState::Disabled)
            return;
        ejecuta([&] {
            // After saving, the button is repainted from the Motor's own flag instead of being
            // assumed clean, and entering the current tab again reloads its rows. If the save
            // throws, both steps are skipped and the button keeps its state.
            GuardaElBancoTRV(true);
            SetModificado(m_motor->Modificado());
            BtnClick(m_pestana);
        });
    });
    connect(BtnImportar, &PaintedImageButton::clicked, this, [this] { BtnImportarClick(true); });
    // Has to follow the creation of BtnGuardar, because the modified callback does nothing while
    // that pointer is null.
    SetModificado(false);
}

QWidget* TDlgPersonalizarABS::construyeBancos()
{
    // Created without a parent: adding the page to the QStackedWidget gives it one, and with it an
    // owner.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PagBancos"));
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    LbxBancos = new QListWidget(page);
    LbxBancos->setObjectName(QStringLiteral("LbxBancos"));
    LbxBancos->installEventFilter(this);
    // currentRowChanged also fires for the keyboard and for selections made by code, so the facts
    // shown follow the current bank however it was reached.
    connect(LbxBancos, &QListWidget::currentRowChanged, this, [this] { LbxBancosClick(); });
    connect(LbxBancos, &QListWidget::itemDoubleClicked, this, [this] {
        ejecuta([&] {
            // The bank is remembered in the settings only when loading returned true, so a refused
            // load keeps the earlier entry.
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
    // The handler type is left open with auto because the handlers need not share a return type:
    // BtnCargarBancoClick returns a bool, which is dropped here.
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
        // The menu may still hold the entries of another use, so it is emptied before these are
        // added.
        m_menu->ResetMenu();
        for (const char* item : {"Establecer como Banco Habitual", "Importar Banco de Velmora 8",
                                 "Importar Banco de Velmora 7.0 y 7.1", "Guardar Banco para compartir"})
            m_menu->AddMenu(Tra(QString::fromUtf8(item)) + QStringLiteral("..."), true,
                            QStringLiteral("DatosBanco+Pera_ID"), QString());
        m_menu->ColocaSegunControl(mas, TAlign::alRight);
        m_menu->PopupListas([this](int n) {
            ejecuta([&] {
                // Entries count from 1 in the order they were added, so 2 runs ImportarBancoDeQ8
                // and 3 runs ImportarBancoDe70, although the tests stand the other way round.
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

// Builds the page of one table and its Pagina record. The dictionary gets a grid with a context
// menu but no panel or button row; nutrients can only be renamed and exported; ingredients and
// recipes get extra commands. Code that uses the record's buttons must therefore allow for missing
// ones.
QWidget* TDlgPersonalizarABS::construyeTabla(Tabla t)
{
    auto* p = new Pagina;
    p->tabla = t;
    // Registered before any signal is connected, because the handlers find their page through this
    // map.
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
    // Connected after setModel, since setting a model gives the view a new selection model and a
    // connection to the former one would go silent.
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
                                  // The separator takes a number as well: Editar, Añadir and
                                  // Borrar are 1 to 3, the dash is 4 and Crear is 5.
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
                // The option is tested at each click, not when the page is built, so switching it
                // takes effect at once. An id of 0 means that no family is current.
                if (!IsDebugOption() || idActual() == 0)
                    return;
                if (!m_menu)
                    m_menu = new TDlgMenu(this);
                m_menu->ColocaSegunRaton();
                m_menu->Popup(QString(), QStringLiteral("Asignar a Prot.Animales|Asignar a Prot.Vegetales|Asignar a Prot. Sin Determinar"),
                              QStringLiteral("T|T|T"), [this](int n) {
                                  ejecuta([&] {
                                      // The menu counts from 1 and the Motor from 0: animal is
                                      // passed as 0, vegetable as 1 and undetermined as 2. Other
                                      // results are ignored.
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
        // The table's name is appended to the object name because the same buttons are repeated on
        // several pages and need distinct names.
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
            // Made by hand because its handler takes an argument, while add accepts only handlers
            // without one.
            auto* recalcular = new QPushButton(Tra(QStringLiteral("Recalcular...")), p->widget);
            recalcular->setObjectName(QStringLiteral("BtnRecalcularTodas"));
            connect(recalcular, &QPushButton::clicked, this, [this] { ejecuta([&] { BtnRecalcularTodasClick(true); }); });
            b->addWidget(recalcular);
            auto* platvista = new QPushButton(Tra(QStringLiteral("Platvista...")), p->widget);
            platvista->setObjectName(QStringLiteral("BtnPlatvista"));
            connect(platvista, &QPushButton::clicked, this, [this] { ejecuta([&] { BtnPlatvistaClick(); }); });
            b->addWidget(platvista);
            // Kept in the record so that BtnClick can hide it when this same page shows
            // supplements.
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

// Gives null for a table without a record. panelSlot, grid and model use the result unchecked, so
// they may be called only once construyeTabla has run for that table.
TDlgPersonalizarABS::Pagina* TDlgPersonalizarABS::pagina(Tabla t) const
{
    return m_tablas.value(t);
}

TDlgPersonalizarABS::Pagina* TDlgPersonalizarABS::paginaActual() const
{
    Tabla t;
    // t is set only when the tab has a table, so the banks tab yields null and callers must test
    // for it.
    return TablaDePestana(m_pestana, t) ? pagina(t) : nullptr;
}

QWidget* TDlgPersonalizarABS::panelSlot(Tabla t) const
{
    // construyeTabla makes no panel for the dictionary, so there is no slot to ask for there.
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

// Common wrapper for commands started from the interface. An AbortError ends the command silently,
// a Q11Error shows its message, and other exceptions pass through. In the first two cases the
// remaining steps of the action are skipped, so refreshes placed after a failing step do not
// happen.
void TDlgPersonalizarABS::ejecuta(const std::function<void()>& accion)
{
    // While m_recalculo is set, commands are dropped, not queued, so a click made during that time
    // has no later effect.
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
    // False covers both a missing prompt function and a prompt that returned false, so callers
    // need a single test.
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
    // The label shows the file name in capitals with its extension, so bancos/casa.db reads
    // CASA.DB, and the tooltip keeps the full path.
    const QString nombre = QFileInfo(m_motor->UltimoBancoCargado).fileName().toUpper();
    LblBanco->setText(m_motor->bancoCargado() ? Tra(QStringLiteral("Banco en Edición")) + QStringLiteral(": ") + nombre
                                              : QString());
    LblBanco->setToolTip(m_motor->UltimoBancoCargado);
    // The title reuses the label's text so that the two agree; without a bank the label is empty
    // and the title gets no suffix.
    setWindowTitle(Tra(QStringLiteral("Personalizar BDA")) +
                   (LblBanco->text().isEmpty() ? QString() : QStringLiteral("  -  ") + LblBanco->text()));
}

// Runs the editor modally for one request. The request is stored before exec because AfterShow
// reads it, and the result is emptied first so that a window used again cannot return the answer
// of its previous run.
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
    // Opening waits for the event loop, so the show event finishes before a bank is loaded or an
    // error box appears.
    QTimer::singleShot(0, this, [this] { ejecuta([&] { AfterShow(); }); });
}

void TDlgPersonalizarABS::AfterShow()
{
    PeticionDeApertura& p = m_motor->peticion;
    if (!p.banco.isEmpty()) {
        // Taking the name out of the request leaves it empty, so showing the window again does not
        // load the bank a second time.
        const QString banco = std::exchange(p.banco, QString());
        RefrescaListaDeBancos();
        // completeBaseName drops the folder and only the last extension: datos/casa.v2.db gives
        // casa.v2.
        const QString nombre = QFileInfo(banco).completeBaseName();
        if (!seleccionaBanco(nombre)) {
            CallMessageDlgChoice(Tra(QStringLiteral("Error")), QStringLiteral("File \"") + banco + QStringLiteral("\" not found."),
                                 Tra(QStringLiteral("Cerrar")), 1, true);
            BtnClick(m_motor->bancoCargado() ? Pestana::Sit : Pestana::Bancos);
            return;
        }
        // A failed load ends the opening only when there is no bank at all. If one was already
        // loaded, the opening carries on with it.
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
    // BtnClick chooses the row of the recipes page from these two ids, so they are set before it
    // is called.
    if (vista.pestana == Pestana::Rec)
        LastRecIdClicked = vista.id;
    if (vista.pestana == Pestana::Sup)
        LastSupIdClicked = vista.id;
    BtnClick(vista.pestana);
    // Still needed after BtnClick: if the tab being left is the recipes or supplements one,
    // BtnClick overwrites the id just stored with its current row. When the id is not found, the
    // row BtnClick selected stays.
    if (vista.id > 0)
        localizaId(vista.id);
    else if (vista.pestana == Pestana::Ing && IsDebugOption()) {
        QTableView* g = grid(Tabla::Ing);
        // Selects the twelfth row, or the last one when there are fewer: 5 rows give row 4. An
        // empty table gives -1, which selectRow ignores.
        g->selectRow(std::min(11, g->model()->rowCount() - 1));
    }
}

// Enters a tab, or reloads it when it is already the current one, which is how saving refreshes
// the view. The order matters: the old position is read first, then m_pestana changes, and only
// then are the rows filtered for the new tab.
void TDlgPersonalizarABS::BtnClick(Pestana pestana)
{
    // Recipes and supplements share one grid, whose current row cannot hold two positions, so each
    // view keeps its last id. idActual depends on m_pestana and must be read before that changes.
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
        // Without the blocker, clearing the box would run aplicaFiltro on the new page before its
        // rows are reloaded; refrescaTabla applies the empty filter anyway.
        const QSignalBlocker block(TxtFiltro);
        TxtFiltro->clear();
    }
    Tabla t;
    if (TablaDePestana(pestana, t)) {
        Pagina* p = pagina(t);
        // Read before refrescaTabla replaces the rows, so the same element can be found again even
        // if its row number changes.
        int id = p->model->idAt(p->grid->currentIndex().row());
        if (t == Tabla::Rec)
            id = pestana == Pestana::Sup ? LastSupIdClicked : LastRecIdClicked;
        refrescaTabla(t, id);
        if (p->convertirAIngrediente)
            p->convertirAIngrediente->setVisible(pestana != Pestana::Sup);
    } else {
        // A tab without a table is the list of banks, which is read afresh on each visit.
        RefrescaListaDeBancos();
    }
    if (TxtFiltro->isVisible())
        TxtFiltro->setFocus();
}

// Reloads a table from the Motor and selects the requested element. When the id is 0, or its row
// is gone or filtered out, the first row is taken; an empty table selects nothing. It starts from
// a new Filtro, so criteria other than the text and the supplement view go back to their defaults.
void TDlgPersonalizarABS::refrescaTabla(Tabla t, int idALocalizar)
{
    Pagina* p = pagina(t);
    p->model->setRows(m_motor->Filas(t));
    Filtro f;
    f.texto = TextoDeFiltro(TxtFiltro->text());
    f.vistaSuplementos = m_pestana == Pestana::Sup;
    p->model->setFiltro(f);
    // Looked up after setFiltro, because row numbers count only the rows that pass the filter.
    int row = idALocalizar > 0 ? p->model->rowOfId(idALocalizar) : -1;
    if (row < 0 && p->model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        p->grid->selectRow(row);
    // Called directly because the selection signal fires only when the current row changes: the
    // same row with new contents, or an empty table, would otherwise leave the panel and buttons
    // out of date.
    alCambiarFila(t);
}

int TDlgPersonalizarABS::idActual() const
{
    const Pagina* p = paginaActual();
    // 0 stands for no element, and is the answer on the banks tab.
    return p ? p->model->idAt(p->grid->currentIndex().row()) : 0;
}

bool TDlgPersonalizarABS::localizaId(int id)
{
    Pagina* p = paginaActual();
    if (!p)
        return false;
    // Searches only the rows that pass the filter; on a miss the selection stays as it was and the
    // caller gets false.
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
    // The add button is left out on purpose of the list, as adding needs no current row and must
    // work in an empty table. Pages without some of these buttons are covered by the null test.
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
    // The id is noted before filtering because rows are renumbered: an element on row 12 may move
    // to row 3 and is still selected, and if it is filtered out the first row takes its place.
    const int id = p->model->idAt(p->grid->currentIndex().row());
    // Starts from the filter already in the model, so any criteria beyond the text and the
    // supplement view survive typing.
    Filtro f = p->model->filtro();
    f.texto = TextoDeFiltro(TxtFiltro->text());
    f.vistaSuplementos = m_pestana == Pestana::Sup;
    p->model->setFiltro(f);
    int row = p->model->rowOfId(id);
    if (row < 0 && p->model->rowCount() > 0)
        row = 0;
    if (row >= 0)
        p->grid->selectRow(row);
    // An unchanged row number sends no signal and no rows at all selects nothing, so the panel and
    // buttons are brought up to date here.
    alCambiarFila(p->tabla);
}
