/*
 * Maps each kind of transfer failure to a fixed Spanish sentence. PendingSender::send stores the
 * result of waiting() in the entry, and PendingListModel shows that stored text, so a changed
 * wording reaches a waiting photo only at its next failure. refusedHint() is instead appended each
 * time a refused row is read.
 */
#include "pendingtexts.h"

using namespace Qt::StringLiterals;

namespace PendingTexts {

QString kept(TransferError::Kind kind)
{
    switch (kind) {
    case TransferError::Kind::Offline:
        return u"Sin conexión. Guardamos la foto y la enviaremos cuando vuelva la señal."_s;
    case TransferError::Kind::Unreachable:
        return u"No se pudo llegar al servicio. Guardamos la foto y la enviaremos más tarde."_s;
    case TransferError::Kind::TimedOut:
        return u"El servicio tardó demasiado en responder. Guardamos la foto y la enviaremos más tarde."_s;
    case TransferError::Kind::Insecure:
        return u"No se pudo hacer una conexión segura. Guardamos la foto y la enviaremos más tarde."_s;
    case TransferError::Kind::Interrupted:
        return u"Se cortó la conexión. Guardamos la foto y la enviaremos cuando vuelva la señal."_s;
    case TransferError::Kind::Cancelled:
        // Leaves the switch for the closing return, which also answers a value outside the listed
        // kinds.
        break;
    }
    return u"Análisis cancelado. Guardamos la foto en Mi finca y la enviaremos más tarde."_s;
}

QString waiting(TransferError::Kind kind)
{
    switch (kind) {
    case TransferError::Kind::Offline:
        return u"Sin conexión. Se enviará cuando vuelva la señal."_s;
    case TransferError::Kind::Unreachable:
        return u"No se pudo llegar al servicio. Se enviará más tarde."_s;
    case TransferError::Kind::TimedOut:
        return u"El servicio tardó demasiado. Se enviará más tarde."_s;
    case TransferError::Kind::Insecure:
        return u"Falló la conexión segura. Se enviará más tarde."_s;
    case TransferError::Kind::Interrupted:
        return u"Se cortó la conexión. Se enviará más tarde."_s;
    case TransferError::Kind::Cancelled:
        // PendingSender::send turns a cancellation it did not ask for into TimedOut or Offline
        // first, so its calls do not end here.
        break;
    }
    return u"Envío cancelado. Se enviará más tarde."_s;
}

QString refusedHint()
{
    // No leading space: PendingListModel::data puts one between the refusal and this hint.
    return u"Envíala de nuevo o descártala."_s;
}

} // namespace PendingTexts
