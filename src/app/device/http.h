#pragma once

// The process's HTTP client: one QNetworkAccessManager, and requests with a limit on the whole
// exchange (Qt's own transfer timeout only limits inactivity, so a slowly dripping server could
// otherwise hold a request open far beyond its limit).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace vesk {

using QueryParams = QList<std::pair<QString, QString>>;

struct HttpResponse {
    int statusCode = 0;
    QByteArray body;
    QByteArray charset{}; // from the Content-Type header; empty when it names none
};

// Why no HTTP answer arrived.
enum class HttpFailure { none, timedOut, tooLarge, refused, closed, hostNotFound, other };

struct HttpResult {
    std::optional<HttpResponse> response; // none when no HTTP answer arrived
    QString error;                        // why, when there is no response
    HttpFailure failure = HttpFailure::none;
};

// The most a reply body may hold unless a request says otherwise: far more than any status record,
// DC record, control answer or set-up page, far less than what would hurt the program.
inline constexpr qint64 defaultBodyLimit = 1 << 20;

struct HttpRequest {
    enum class Method { get, post };
    Method method = Method::get;
    QUrl url;
    QByteArray body;                        // POST only
    QByteArray contentType;                 // POST only; empty sends none
    int timeLimitMs = 0;                    // 0: no limit
    qint64 maxBodyBytes = defaultBodyLimit; // a longer body aborts the request
    std::optional<int> maxRedirects;        // none: Qt's default policy
};

QNetworkAccessManager& networkManager();

// "http://" + address + path, with the parameters as an encoded query in their order.
QUrl deviceUrl(const QString& address, const QString& path, const QueryParams& params = {});

// Runs one request. Any reply that carries an HTTP status counts as a response, whatever the
// status; a connection failure, the time limit or a body over the size limit gives an error
// instead (the body is never read past the limit).
QCoro::Task<HttpResult> httpRequest(HttpRequest request);

} // namespace vesk
