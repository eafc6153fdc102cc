#include "shell/command_notice.h"

namespace vesk {

QCoro::Task<DeviceResult<Done>> noticeWhenCommandFails(QCoro::Task<DeviceResult<Done>> command,
                                                       Presenter& presenter, QString text,
                                                       std::function<bool()> stillShown) {
    const DeviceResult<Done> result = co_await std::move(command);
    if (!result && result.failure().kind != FailureKind::superseded && stillShown())
        presenter.showNotice(text.arg(result.failure().plainReason()));
    co_return result;
}

} // namespace vesk
