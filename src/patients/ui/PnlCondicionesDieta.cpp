/*
 * Paints a patient's diet exclusions and nutrient conditions as a page and turns clicks on that
 * page into edits. Load takes the two lists out of the record text and opens the remembered bank;
 * painting asks Contenido, which builds the items afresh from the lists, and a click comes back as
 * a zone number that ZoneClick resolves to a list entry or a category. Edits change the lists in
 * memory and ask for a repaint, and Store later compares them with the stored card and posts them.
 * The open bank is shared by the row names and by both editors, and all of them must work without
 * one.
 */
#include "patients/ui/PnlCondicionesDieta.h"

#include "core/ColourScheme.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgCondicion4ABS.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "patients/DietConditionCodes.h"
#include "patients/DietConditionsPage.h"
#include "patients/ui/PatientsLinks.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ChoiceMenus.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "shell/ui/MainWindowLookup.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgValor.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

TPnlCondicionesDieta::TPnlCondicionesDieta(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlCondicionesDieta"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    FptCondicionesDieta = new TFramePaint32(this);
    FptCondicionesDieta->setObjectName(QStringLiteral("FptCondicionesDieta"));
    FptCondicionesDieta->setMinimumSize(420, 360);
    FptCondicionesDieta->MargenSuperior = 10;
    FptCondicionesDieta->MargenIzquierdo = 10;
    FptCondicionesDieta->MargenDerecho = 24;
    column->addWidget(FptCondicionesDieta, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 4, 10, 4);
    BtnFormularioExclusiones = new PaintedImageButton(QStringLiteral("BtnFormularioExclusiones"), this);
    BtnFormularioExclusiones->IconName = QStringLiteral("Impresora");
    BtnFormularioExclusiones->setFixedHeight(33);
    editor.TraHintsAndAutoSize(BtnFormularioExclusiones, QStringLiteral("Formulario de Exclusiones"));
    connect(BtnFormularioExclusiones, &PaintedImageButton::clicked, this, [this] { BtnFormularioExclusionesClick(); });
    buttons->addWidget(BtnFormularioExclusiones);
    buttons->addStretch(1);
    column->addLayout(buttons);
    FptCondicionesDieta->OnPaint = [this](FramePaint32Page& page) { PaintPage(page); };
    // The frame reports the zone under the mouse as an index into Focos.Zonas, while ZoneClick
    // expects that zone's Id. A negative index or one past the end stands for no zone, so it is
    // tested before the lookup.
    FptCondicionesDieta->OnMouseDown = [this](TFramePaint32& frame, QMouseEvent* event) {
        if (event->button() != Qt::LeftButton || frame.ZonaBajoElRaton < 0
            || frame.ZonaBajoElRaton >= frame.Focos.Zonas.size())
            return;
        ZoneClick(frame.Focos.Zonas[frame.ZonaBajoElRaton].Id);
    };

    // The chooser belongs to the main window, which may not exist or may not have its menus yet.
    // An empty name is returned then, and ZoneClick treats that like a cancelled choice.
    ChooseBank = [this]() -> QString {
        TFrmMDI* mdi = FindMainWindow();
        if (!mdi || !mdi->Choices) {
            CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Banco en uso")),
                                 m_editor.Tra(QStringLiteral("La elección de bancos no está disponible.")), QString(), 1,
                                 false);
            return {};
        }
        return mdi->Choices->MenuSelectBDA(nullptr, true, true, QString());
    };
    // The dialog is built on first use and kept, with this panel as its Qt parent, which also
    // deletes it. The value adjuster is set once because it depends on nothing here; the two
    // nutrient callbacks are set again at every opening because they hold the bank pointer.
    EditCondition = [this](Condicion& c) {
        if (!m_dlgCondicion) {
            m_dlgCondicion = new TDlgCondicion4ABS(this);
            m_dlgCondicion->ajustaValor = [](double vMin, double vMax, double& v, const QString& caption) {
                return AjustaValor(vMin, vMax, v, caption, QStringLiteral("0"));
            };
        }
        TDlgCondicion4ABS& dlg = *m_dlgCondicion;
        // A plain pointer that holds for this opening: openBank can destroy the bank and create
        // another later, so a callback kept from an earlier opening would point to a deleted
        // object.
        TVM_Q11* bank = m_bank && m_bank->estaAbierta() ? m_bank.get() : nullptr;
        dlg.cargaNutriente = [bank](tRegNut& n) {
            if (bank)
                CargaNutriente(bank->database(), n);
        };
        // Names and ids are gathered in the same order, so the menu position leads back to the id.
        // The menu counts from 1: choice 3 is ids[2], and a result below 1 gives no nutrient.
        dlg.elegirNutriente = [this, bank]() -> std::optional<int> {
            if (!bank || !bank->database().tableExists(QStringLiteral("Nut")))
                return std::nullopt;
            QStringList names;
            QList<int> ids;
            db::Query q(bank->database(), QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Nut\" ORDER BY \"Id\""));
            while (q.next()) {
                ids << int(q.real(0));
                names << q.text(1);
            }
            TDlgMenu* menu = DlgMenu();
            menu->ColocaSegunRaton();
            const int chosen = menu->Execute(m_editor.Tra(QStringLiteral("Nutrientes")), names.join(u'|'), QString(), this);
            if (chosen < 1 || chosen > ids.size())
                return std::nullopt;
            return ids[chosen - 1];
        };
        // Starting from a blank register keeps anything of the previously edited condition out of
        // this one.
        dlg.LocalCCA = tCcaRegQ11{};
        dlg.LocalCCA.SetTipo(tcRangoNutriente_Q11);
        dlg.LocalCCA.Nut.Id = c.id;
        dlg.LocalCCA.Min = c.minimo;
        dlg.LocalCCA.Max = c.maximo;
        dlg.ColocaSegunRaton();
        const int result = dlg.exec();
        // The values are copied back whatever the result, so the caller must look at the result
        // before using them. The limits become integers here, which cuts a fraction: 12.7 would
        // come back as 12.
        c.id = dlg.LocalCCA.Nut.Id;
        c.minimo = int(dlg.LocalCCA.Min);
        c.maximo = int(dlg.LocalCCA.Max);
        return result;
    };
    EditExclusions = [this](QChar categoria, QString& exclusiones) {
        // The diet engine's exclusions editor over the page's bank, opened at
        // the kind of the clicked category; the practice-wide exclusions are
        // shown as reached but stay out of the patient's list.
        using ExclusionEditor::Tipo;
        ExclusionEditRequest request;
        request.vm = m_bank && m_bank->estaAbierta() ? m_bank.get() : nullptr;
        request.explicitas = exclusiones;
        request.adicionales = GetRegStr(m_editor.Context().facade().GetReg(QStringLiteral("14000003")),
                                        QStringLiteral("Exclusiones"));
        // Letters without a case of their own open the editor at SIT.
        switch (categoria.unicode()) {
        case u'F': request.primero = Tipo::FAM; break;
        case u'A': request.primero = Tipo::ALE; break;
        case u'I': request.primero = Tipo::ING; break;
        case u'P': request.primero = Tipo::PAL; break;
        case u'R': request.primero = Tipo::REC; break;
        default: request.primero = Tipo::SIT; break;
        }
        ShellContext& context = m_editor.Context();
        // The setting is read at each call instead of being copied into the request, so the editor
        // sees its current value.
        request.mejorarVisibilidad = [&context] {
            return context.settings().Live().Ajustes.BtnChkMejorarVisibilidadDeColores;
        };
        // Without a returned list the caller's one stays untouched, and the false result also
        // spares ZoneClick the repaint.
        const std::optional<QString> editadas = EditarExclusiones(request);
        if (!editadas)
            return false;
        exclusiones = *editadas;
        return true;
    };
}

// Defined here because the header only forward-declares TVM_Q11, and deleting the bank through its
// unique_ptr needs the complete type.
TPnlCondicionesDieta::~TPnlCondicionesDieta() = default;

// Taken from the bank that is really open, not from the remembered setting, so the two can differ.
// Only the last extension is dropped: a file Mi.Banco.VM11B reads as Mi.Banco.
QString TPnlCondicionesDieta::BancoEnUso() const
{
    if (!m_bank || !m_bank->estaAbierta())
        return {};
    return QFileInfo(m_bank->BancoActual).completeBaseName();
}

// Makes the named bank the page's bank. An empty name or a missing file leaves the present bank as
// it is, so the page keeps naming rows from it. The name Base, for example, is looked up as
// Bancos/Base.VM11B below the data root.
void TPnlCondicionesDieta::openBank(const QString& remembered)
{
    // The remembered bank is stored with its extension by the diet and the
    // bank editor, without it by this page: read as every reader does.
    const QString name = BankNameOf(remembered);
    if (name.isEmpty())
        return;
    const QString path = QDir(m_editor.Context().dataRoot()).filePath(QStringLiteral("Bancos/") + name + QStringLiteral(".VM11B"));
    if (!QFileInfo::exists(path))
        return;
    // Reopening the section or choosing the same bank again keeps the open one instead of building
    // it anew.
    if (m_bank && m_bank->estaAbierta() && QFileInfo(m_bank->BancoActual).completeBaseName() == name)
        return;
    // The old bank is closed before its object is replaced. If opening the new one fails, m_bank
    // is emptied, so the rest of the page sees no bank and falls back to placeholders rather than
    // using a half-opened one.
    try {
        if (m_bank)
            m_bank->CloseBDA();
        m_bank = std::make_unique<TVM_Q11>(QStringLiteral("VM_CondicionesDieta"), m_editor.Context().dataRoot());
        m_bank->OpenBDAComoTemporal(path, m_editor.objectName(), false);
    } catch (const Q11Error& e) {
        m_bank.reset();
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Error")), e.message(), QString(), 1, false);
    }
}

void TPnlCondicionesDieta::Load(TDlgEditComun& editor)
{
    // The section belongs to the patient: opened without a record (the Add
    // menu), it is the current patient's.
    if (editor.sID == QStringLiteral("0"))
        editor.sID = QString::number(editor.Context().facade().IdPacienteActual());
    editor.HelpContext = 1028;
    editor.sReg = editor.Context().facade().GetReg(editor.sID);
    // Both lists are put in order on loading, and Store compares this ordered form with the stored
    // text. A stored list that ordering alters therefore counts as changed and is written back in
    // order.
    ListaDeExclusionesDieta = OrdenarListaDeCondicionesDieta(GetRegStr(editor.sReg, QStringLiteral("Exclusiones")));
    ListaDeCondicionesDieta = OrdenarListaDeCondicionesDieta(GetRegStr(editor.sReg, QStringLiteral("Condiciones")));
    openBank(editor.Context().appIni().ReadString(QStringLiteral("Last"), QStringLiteral("VM11B"), QString()));
    // The panel may still be scrolled from an earlier opening, so the offset returns to the top
    // before the page is drawn again.
    FptCondicionesDieta->SetOffset(0);
    FptCondicionesDieta->ImaBitmapResize();
}

void TPnlCondicionesDieta::Store(TDlgEditComun& editor)
{
    RecordFacade& facade = editor.Context().facade();
    // The card is read again instead of relying on the text taken by Load, so fields written to it
    // in the meantime survive: the two lists are set on this fresh text. The editor's own text
    // serves when no card is stored.
    const QString card = facade.GetReg(editor.sID);
    // A list is unchanged when it is the stored one; a list without any
    // condition ("." once put in order) is the same as none.
    const auto same = [](const QString& kept, const QString& stored) {
        const auto none = [](const QString& l) { return l.isEmpty() || l == QStringLiteral("."); };
        return kept == stored || (none(kept) && none(stored));
    };
    if (same(ListaDeExclusionesDieta, GetRegStr(card, QStringLiteral("Exclusiones")))
        && same(ListaDeCondicionesDieta, GetRegStr(card, QStringLiteral("Condiciones"))))
        return;
    QString reg = card.isEmpty() ? editor.sReg : card;
    SetRegStr(reg, QStringLiteral("Exclusiones"), ListaDeExclusionesDieta);
    SetRegStr(reg, QStringLiteral("Condiciones"), ListaDeCondicionesDieta);
    editor.sReg = reg;
    // Posting comes before the reload, so the patient is loaded again with the new lists.
    facade.PostReg(editor.sID, reg);
    facade.CargarPacienteID(editor.sID, true);
}

void TPnlCondicionesDieta::BtnFormularioExclusionesClick()
{
    // The diet window and its report dialog make the form; they are created
    // when missing and given the current patient's name.
    const std::function<void()>& show = PatientsLinksOf(m_editor.Context()).formularioExclusiones;
    if (!show) {
        CallMessageDlgChoice(m_editor.Tra(QStringLiteral("Formulario de Exclusiones")),
                             m_editor.Tra(QStringLiteral("El formulario de exclusiones no está disponible.")), QString(), 1,
                             false);
        return;
    }
    show();
}

void TPnlCondicionesDieta::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the painted page wherever it is turned over the panel; accepting the event
    // stops it from going on to the parent widget.
    FptCondicionesDieta->ImaMouseWheel(event->angleDelta().y());
    event->accept();
}

QList<DietConditionsPage::Item> TPnlCondicionesDieta::Contenido()
{
    // Each condition reads as the file page reads it: the names of its rows
    // in the page's bank (a placeholder for a row the bank lacks).
    const auto tra = [this](const QString& s) { return m_editor.Tra(s); };
    // Without an open bank a row still gets a readable mark made of its table and id: id 12 of
    // table Nut becomes <Nut12>.
    const BankRowName rowName = [this](const QString& table, int id) {
        if (!m_bank || !m_bank->estaAbierta())
            return u'<' + table + QString::number(id) + u'>';
        return m_bank->GetRtlName(table, id);
    };
    return DietConditionsPage::Layout(
        ListaDeExclusionesDieta, ListaDeCondicionesDieta, BancoEnUso(),
        [&rowName, &tra](const QString& token) { return InterpretaCondicionDieta(token, rowName, tra); }, tra);
}

void TPnlCondicionesDieta::PaintPage(FramePaint32Page& page)
{
    using namespace DietConditionsPage;
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas)
        return;
    const TPalette& pal = Palette();
    const QList<Item> items = Contenido();
    QFont base = canvas->font();
    base.setPointSize(10);
    // The font is set for every item, bold or not, so the bold of a title does not carry over to
    // the items after it.
    for (const Item& item : items) {
        QFont f = base;
        f.setBold(item.kind == Item::Title);
        canvas->setFont(f);
        switch (item.kind) {
        case Item::NewLine:
            page.NewLine(item.size);
            break;
        case Item::Field:
            page.FontColour = pal.ColorTextoEtiquetas;
            page.WriteField(item.label + QStringLiteral(": "), item.text.isEmpty() ? QStringLiteral("- - -") : item.text, item.zone);
            break;
        case Item::Title:
            page.FontColour = pal.ColorTextoEtiquetas;
            page.WriteText(item.text);
            page.NewLine(1);
            break;
        case Item::Text:
            page.FontColour = item.accent ? pal.ColorAviso : pal.ColorTexto;
            page.WriteText(item.text, item.zone, item.softWrap ? QStringLiteral("S") : QString());
            break;
        }
    }
}

void TPnlCondicionesDieta::ZoneClick(int zone)
{
    using namespace DietConditionsPage;
    // Clears both lists at once. The stored record keeps its conditions until Store finds the
    // difference, and the offset goes back because the emptied page is shorter.
    if (zone == ZonaBorrarTodo) {
        ListaDeExclusionesDieta.clear();
        ListaDeCondicionesDieta.clear();
        FptCondicionesDieta->SetOffset(0);
        FptCondicionesDieta->ImaBitmapResize();
        return;
    }
    if (zone == ZonaBanco) {
        const QString name = ChooseBank();
        if (name.isEmpty())
            return;
        openBank(name);
        // The choice is remembered under the same key that Load reads, so the next opening starts
        // with this bank.
        m_editor.Context().appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), name);
        FptCondicionesDieta->ImaBitmapResize();
        return;
    }
    // Zones from 1 up to the number of tokens stand for existing entries: zone 3 is tokens[2].
    // Other zones that still belong to a category give an empty token, which means a new
    // condition; zones without a category are ignored.
    const QStringList tokens = Tokens(ListaDeExclusionesDieta, ListaDeCondicionesDieta);
    const QChar categoria = CategoriaDeZona(zone, tokens);
    if (categoria.isNull())
        return;
    const QString token = zone >= 1 && zone <= tokens.size() ? tokens[zone - 1] : QString();
    if (LetrasDialogoExclusiones.contains(categoria)) {
        if (EditExclusions(categoria, ListaDeExclusionesDieta))
            FptCondicionesDieta->ImaBitmapResize();
        return;
    }
    if (categoria != u'N')
        return;
    // A new condition starts at id 0 with the range 0 to 999999, the same defaults as Condicion.
    const RangoDeNutriente r = LeeRango(token.isEmpty() ? QStringLiteral("N~0~0~999999") : token);
    Condicion c{r.id, r.minimo, r.maximo};
    const int result = EditCondition(c);
    // AplicaRango receives the old token and the dialog's result and changes the list by them; the
    // beep tells the user when it reports false. The page is repainted in either case.
    if (!AplicaRango(ListaDeCondicionesDieta, token, result, {c.id, c.minimo, c.maximo}))
        CallBeep();
    FptCondicionesDieta->ImaBitmapResize();
}
