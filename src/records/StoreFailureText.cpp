/*
 * Maps store failure kinds, and the later answer about an unsettled operation, to fixed Chinese
 * messages for the user; it keeps no state.
 */
#include "records/StoreFailureText.h"

namespace qarn {

// `deleting` changes the wording only for ChangedElsewhere and NotStored.
QString storeFailureText(StoreFailure kind, bool deleting) {
    switch (kind) {
        case StoreFailure::ChangedElsewhere:
            return deleting ? QStringLiteral("该记录已被其他电脑修改，没有删除。已显示最新内容，请确认后再删除。")
                            : QStringLiteral("该记录已被其他电脑修改，已显示最新内容，请重新修改后保存。");
        case StoreFailure::DeletedElsewhere:
            return QStringLiteral("该记录已被其他电脑删除。");
        case StoreFailure::NotStored:
            return deleting ? QStringLiteral("与服务器的连接中断，记录没有删除。请在连接恢复后重试。")
                            : QStringLiteral("与服务器的连接中断，本次内容没有保存。请在连接恢复后重新保存。");
        // The commit may have gone through, so the text asks the user to look at the record, not
        // to save again.
        case StoreFailure::OutcomeUnknown:
            return QStringLiteral("与服务器的连接中断，无法确认本次操作是否完成。请在连接恢复后查看该记录。");
        case StoreFailure::Unreachable:
            return QStringLiteral("与服务器的连接中断，没有读到最新数据。程序会自动重新连接，请稍后再试。");
        // Named instead of using `default`, so compiler switch warnings can reveal an unhandled
        // new kind.
        case StoreFailure::Failed:
        case StoreFailure::NotFound:
            break;
    }
    return {};
}

QString settledSaveText(bool stored) {
    return stored ? QStringLiteral("与服务器的连接已恢复：之前无法确认的那次操作已经完成。")
                  : QStringLiteral("与服务器的连接已恢复：之前无法确认的那次操作没有完成，请重新操作。");
}

}  // namespace qarn
