#include "multimeter/ui/trend_view.h"

#include "common/module_loader.h"
#include "common/ui/style_kit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr const char* moduleFile = "libvesk_trend.so";

// Shown in place of the graph when its module is missing or broken (a damaged installation):
// the readings and the recording go on; only the graph is not there. The loader's own error,
// with its paths, goes to the log.
class TrendUnavailable final : public TrendView {
public:
    explicit TrendUnavailable(QWidget* parent) : TrendView(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(48, 48, 48, 48);
        QLabel* text = style::label(
            QCoreApplication::translate("vesk::TrendView",
                                        "The trend graph cannot be shown: its part of the program "
                                        "(%1) is missing or damaged. Reinstalling the program "
                                        "brings it back.")
                .arg(QLatin1String(moduleFile)),
            {});
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    void setInputs(const PointList&, const PointList&, bool) override {}
};

} // namespace

TrendView* createTrendView(QWidget* parent) {
    using Create = TrendView* (*)(QWidget*);
    const auto create = reinterpret_cast<Create>(
        resolveModuleFunction(QLatin1String(moduleFile), "vesk_create_trend_view"));
    if (!create)
        return new TrendUnavailable(parent);
    return create(parent);
}

} // namespace vesk
