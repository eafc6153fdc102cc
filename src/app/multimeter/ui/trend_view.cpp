#include "multimeter/ui/trend_view.h"

#include "common/module_loader.h"
#include "common/ui/style_kit.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Shown in place of the graph when its module is missing or broken (a damaged installation):
// the readings and the recording go on; only the graph is not there.
class TrendUnavailable final : public TrendView {
public:
    TrendUnavailable(const QString& reason, QWidget* parent) : TrendView(parent) {
        auto* layout = new QVBoxLayout(this);
        QLabel* text = style::label(tr("The trend graph cannot be shown: %1").arg(reason), {});
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    void setInputs(const PointList&, const PointList&, bool) override {}
};

} // namespace

TrendView* createTrendView(QWidget* parent) {
    using Create = TrendView* (*)(QWidget*);
    QString error;
    const auto create = reinterpret_cast<Create>(resolveModuleFunction(
        QStringLiteral("libvesk_trend.so"), "vesk_create_trend_view", &error));
    if (!create)
        return new TrendUnavailable(error, parent);
    return create(parent);
}

} // namespace vesk
