#include "shell/ui/WhatsAppOpener.h"

#include "core/Errors.h"
#include "core/MessagingLinks.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "core/ui/RunTimeWindows.h"
#include "shell/PatientLinks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

void OpenWhatsApp(ShellContext& context, const QString& sId, const QString& sTelefono, const QString& sTexto)
{
    if (!sId.isEmpty() && !sTelefono.isEmpty())
        throw AppError(QStringLiteral("E8426ufm: Internal Error \"SWADP\""));
    RecordFacade& facade = context.facade();
    TModDic& dic = context.dictionary();
    for (;;) {
        QString reg;
        QString telefono = sTelefono;
        if (!sId.isEmpty()) {
            reg = facade.GetReg(sId);
            if (reg.isEmpty())
                return;
            telefono = GetRegStr(reg, QStringLiteral("Telefono"));
        }
        const WhatsAppDecision d = DecideWhatsApp(telefono, !sId.isEmpty());
        if (d.openNow) {
            OpenWhatsAppLink(d.digits, WhatsAppText(sTexto));
            return;
        }
        QString buttons = dic.Tra(QStringLiteral("Cancela")) + u'|';
        if (!sId.isEmpty())
            buttons += dic.Str(494, QStringLiteral("Editar=Modifica o añade un número de teléfono en la ficha del "
                                                   "paciente y sigue."))
                + u'|';
        if (d.buttons.contains(QStringLiteral("Añadir")))
            buttons += dic.Str(495, QStringLiteral("Añadir=Añade temporalmente el prefijo de España (+34) al número "
                                                   "actual del paciente y sigue."))
                + QStringLiteral(" +34.") + telefono + u'|';
        const int answer = CallMessageDlgChoice(
            dic.Tra(QStringLiteral("Atención")),
            dic.Str(493, QStringLiteral("Para acceder a WhatsApp Web es necesario indicar el número de teléfono del "
                                        "paciente y que este esté en formato internacional. A España le corresponde "
                                        "el prefijo +34 antes del número del usuario.")),
            buttons, 2, false);
        const QString meaning = WhatsAppAnswer(d, answer);
        if (meaning == u"Añadir") {
            OpenWhatsAppLink(d.digits, WhatsAppText(sTexto));
            return;
        }
        if (meaning != u"Editar")
            return;
        QString edited = telefono;
        if (!InputTextDlg(dic.Str(496, QStringLiteral("Escriba el Teléfono")),
                          dic.Str(497, QStringLiteral("Escriba el número de teléfono con el prefijo internacional "
                                                      "(+34 para España)")),
                          edited, 1))
            return;
        if (edited != telefono) {
            SetRegStr(reg, QStringLiteral("Telefono"), edited);
            facade.PostReg(sId, reg);
        }
    }
}
