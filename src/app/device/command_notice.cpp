#include "device/command_notice.h"

namespace vesk {

QCoro::Task<DeviceResult<Done>> noticeWhenCommandFails(QCoro::Task<DeviceResult<Done>> command,
                                                       std::function<void(QString reason)> tell) {
    const DeviceResult<Done> result = co_await std::move(command);
    if (!result && result.failure().kind != FailureKind::superseded)
        tell(result.failure().plainReason());
    co_return result;
}

} // namespace vesk
