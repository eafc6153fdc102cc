#include "device/http.h"

#include "common/clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <QCoro/QCoroNetworkReply>

namespace vesk {

QNetworkAccessManager& networkManager() {
    // Owned by the application object so that it goes before Qt's networking shuts down.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QUrl deviceUrl(const QString& address, const QString& path, const QueryParams& params) {
    QUrl url(QStringLiteral("http://") + address + path);
    if (!params.isEmpty()) {
        QUrlQuery query;
        for (const auto& [key, value] : params)
            query.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                               QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

namespace {

// A failure in words that never repeat the request's URL: queries may carry secrets (a Wi-Fi
// password), and these texts end up in logs and notices.
QString describeFailure(const QNetworkReply& reply, const QUrl& url) {
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed by the device");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host %1 not found").arg(url.host());
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Connection timed out");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("Network unavailable");
    default:
        break;
    }
    QString text = reply.errorString();
    for (const auto& form :
         {url.toString(), url.toString(QUrl::FullyEncoded), url.toString(QUrl::RemoveQuery),
          reply.url().toString(), reply.url().toString(QUrl::FullyEncoded)})
        if (!form.isEmpty())
            text.replace(form, QStringLiteral("the device"));
    return text;
}

HttpFailure failureKind(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpFailure::refused;
    case QNetworkReply::RemoteHostClosedError:
        return HttpFailure::closed;
    case QNetworkReply::HostNotFoundError:
        return HttpFailure::hostNotFound;
    case QNetworkReply::TimeoutError:
        return HttpFailure::timedOut;
    default:
        return HttpFailure::other;
    }
}

QByteArray charsetOf(const QNetworkReply& reply) {
    const QByteArray type = reply.rawHeader("Content-Type");
    for (const QByteArray& part : type.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            return item.mid(8).trimmed().replace('"', "");
    }
    return {};
}

} // namespace

QCoro::Task<HttpResult> httpRequest(HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    if (request.maxRedirects) {
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        networkRequest.setMaximumRedirectsAllowed(*request.maxRedirects);
    }
    if (!request.contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);

    QNetworkReply* raw = request.method == HttpRequest::Method::post
                             ? networkManager().post(networkRequest, request.body)
                             : networkManager().get(networkRequest);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });

    bool timedOut = false;
    std::unique_ptr<Timer> limit;
    if (request.timeLimitMs > 0) {
        limit = Scheduler::current().createTimer();
        limit->setSingleShot(true);
        QObject::connect(limit.get(), &Timer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            raw->abort();
        });
        limit->start(request.timeLimitMs);
    }

    // The network thread buffers no more than one byte past the limit, so an endless or huge body
    // never piles up in memory; an announced length over the limit ends the request at once.
    bool tooLarge = false;
    const qint64 maxBody = request.maxBodyBytes;
    raw->setReadBufferSize(maxBody + 1);
    auto checkSize = [raw, maxBody, &tooLarge] {
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if (raw->bytesAvailable() > maxBody ||
            (announced.isValid() && announced.toLongLong() > maxBody)) {
            tooLarge = true;
            raw->abort();
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, checkSize);
    QObject::connect(raw, &QIODevice::readyRead, raw, checkSize);

    if (!reply->isFinished())
        co_await reply.get();
    limit.reset();

    HttpResult result;
    if (timedOut) {
        result.failure = HttpFailure::timedOut;
        result.error =
            QString::fromLatin1("Request timed out after %1 ms").arg(request.timeLimitMs);
        co_return result;
    }
    if (tooLarge) {
        result.failure = HttpFailure::tooLarge;
        result.error = QString::fromLatin1("Reply larger than %1 bytes").arg(maxBody);
        co_return result;
    }
    // Qt reports statuses such as 400, 404, 407, 418 or 500 as errors of their own; they are
    // answers all the same. An error of the network layer (a connection closed half-way through
    // the body, say) is not, even when a status line came.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = reply->error();
    const bool networkLayerError = code >= 1 && code <= 99;
    if (status.isValid() && !networkLayerError) {
        result.response = HttpResponse{status.toInt(), reply->readAll(), charsetOf(*reply)};
        co_return result;
    }
    result.error = describeFailure(*reply, request.url);
    result.failure = failureKind(reply->error());
    co_return result;
}

} // namespace vesk
