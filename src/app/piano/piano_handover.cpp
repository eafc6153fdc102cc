#include "piano/piano_handover.h"

#include "firmware/firmware_gates.h"

#include <QPointer>

namespace vesk {

PianoHandover::PianoHandover(const ScreenContext& context, std::shared_ptr<Device> device,
                             PianoLender lender, QObject* parent)
    : QObject(parent), context_(context), device_(std::move(device)), lender_(std::move(lender)) {}

QCoro::Task<> PianoHandover::open() {
    QPointer<PianoHandover> self(this);
    GateContext gate{device_, context_.presenter, [self] { return self && self->open_; }};
    auto checking = checkPianoSupported(std::move(gate));
    const bool supported = co_await std::move(checking);
    if (!self || !open_ || !supported)
        co_return;
    // The piano plays the generator over its own link; trace requests would only compete.
    lender_.suspend();
    PianoRoute route;
    route.device = device_;
    route.display = lender_.describe();
    route.onClosed = [self] {
        if (self && self->open_)
            self->lender_.resume();
    };
    context_.navigator.open(route);
}

} // namespace vesk
