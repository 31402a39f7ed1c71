#include "web/phonesessions.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <QJsonDocument>
#include <QJsonObject>

#include <deque>
#include <optional>

namespace web {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

constexpr std::string_view eventsPath = "/eventi";
constexpr std::string_view cardPrefix = "/cartella/";
// A card number longer than this is no card of any store.
constexpr std::size_t maxCardDigits = 9;
// After its last answer a connection is given this long to read it before
// the socket closes: closing on unread data would reset the connection and
// could take the answer with it.
constexpr auto lingerTime = std::chrono::seconds(2);
// A refused page tries again by itself after this long.
constexpr int retrySeconds = 30;

SharedText shared(std::string text)
{
    return std::make_shared<const std::string>(std::move(text));
}

SharedText plainText(const QString &text)
{
    return shared((text + u'\n').toStdString());
}

// What a request gets: a status, the body's type and the body itself,
// shared with whoever else was sent the same bytes.
struct Answer
{
    http::status status = http::status::ok;
    std::string_view contentType = "text/plain; charset=utf-8";
    SharedText body;
    std::string_view cacheControl;
    bool allowGetOnly = false;
    bool close = false;   // the connection ends after this answer
};

Answer answerOf(http::status status, std::string_view contentType, SharedText body, std::string_view cacheControl = {})
{
    Answer answer;
    answer.status = status;
    answer.contentType = contentType;
    answer.body = std::move(body);
    answer.cacheControl = cacheControl;
    return answer;
}

Answer plainAnswer(http::status status, const QString &text)
{
    return answerOf(status, "text/plain; charset=utf-8", plainText(text));
}

Answer notFound()
{
    return plainAnswer(http::status::not_found, QStringLiteral("Pagina inesistente."));
}

Answer tooLarge()
{
    return plainAnswer(http::status::payload_too_large,
                       QStringLiteral("Questa pagina non riceve dati: si può solo leggere."));
}

Answer cardAnswer(const PhoneServer::Core &core, std::string_view digits)
{
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    QString refusal;
    if (!allDigits) {
        refusal = QStringLiteral("Il numero della cartella è fatto solo di cifre.");
    } else if (digits.size() > maxCardDigits) {
        refusal = QStringLiteral("Nessuna cartella ha un numero così lungo.");
    } else {
        const int number = std::stoi(std::string(digits));
        std::optional<CardView> card;
        if (number > 0 && core.cards())
            card = core.cards()(number);
        if (card && card->inPlay)
            return answerOf(http::status::ok, "application/json",
                            shared(cardJson(*card, core.snapshot()).toStdString()), "no-store");
        refusal = QStringLiteral("La cartella %1 non è tra le cartelle in gioco.").arg(number);
    }
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("errore"), refusal}}).toJson(QJsonDocument::Compact);
    return answerOf(http::status::not_found, "application/json", shared(json.toStdString()), "no-store");
}

// The path a request names, without its query: "/stato?x=1" is "/stato".
std::string_view pathOf(const http::request_header<> &request)
{
    const std::string_view target = request.target();
    return target.substr(0, target.find('?'));
}

Answer answerFor(const PhoneServer::Core &core, const http::request_header<> &request)
{
    if (request.method() != http::verb::get) {
        Answer answer = plainAnswer(http::status::method_not_allowed, QStringLiteral("Questa pagina si può solo leggere."));
        answer.allowGetOnly = true;
        return answer;
    }
    const std::string_view path = pathOf(request);
    if (path == "/")
        return answerOf(http::status::ok, "text/html; charset=utf-8", core.page(), "no-cache");
    if (path == "/stato")
        return answerOf(http::status::ok, "application/json", core.stateJson(), "no-store");
    if (path.starts_with(cardPrefix))
        return cardAnswer(core, path.substr(cardPrefix.size()));
    return notFound();
}

// A small page rather than a bare status: a phone refused shows why, and
// tries again by itself.
Answer refusalPage(const QString &why)
{
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"it\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<meta http-equiv=\"refresh\" content=\"%1\"><title>Tombola: un momento</title>"
        "<style>body{font-family:sans-serif;margin:1.5em;font-size:1.2em;line-height:1.4}</style></head>"
        "<body><h1>Un momento</h1><p>%2</p><p>La pagina riprova da sola tra %1 secondi.</p></body></html>\n")
                             .arg(retrySeconds)
                             .arg(why.toHtmlEscaped());
    Answer answer = answerOf(http::status::service_unavailable, "text/html; charset=utf-8", shared(html.toStdString()),
                             "no-store");
    answer.close = true;
    return answer;
}

using Response = http::response<http::span_body<const char>>;

std::unique_ptr<Response> responseFor(const Answer &answer, unsigned version)
{
    auto response = std::make_unique<Response>(answer.status, version);
    response->set(http::field::content_type, answer.contentType);
    if (!answer.cacheControl.empty())
        response->set(http::field::cache_control, answer.cacheControl);
    response->set("X-Content-Type-Options", "nosniff");
    if (answer.allowGetOnly)
        response->set(http::field::allow, "GET");
    if (answer.status == http::status::service_unavailable || answer.status == http::status::too_many_requests)
        response->set(http::field::retry_after, std::to_string(retrySeconds));
    response->body() = {answer.body->data(), answer.body->size()};
    response->keep_alive(!answer.close);
    response->prepare_payload();
    return response;
}

// The last moments of a connection: the answer is out, our side is shut,
// and what the client still sends is read and dropped until it closes or
// the time is up. Holds the connection's slot until the socket is closed.
class LingeringClose : public Closable, public std::enable_shared_from_this<LingeringClose>
{
public:
    LingeringClose(PhoneServer::Core &core, beast::tcp_stream stream, ConnectionSlot slot)
        : m_core(core), m_stream(std::move(stream)), m_slot(std::move(slot))
    {
        m_core.opened(this);
        m_core.lingerStarted();
    }
    ~LingeringClose() override
    {
        m_core.lingerEnded();
        m_core.closed(this);
    }

    void start()
    {
        boost::system::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(lingerTime);
        drain();
    }
    void abort() override { m_stream.close(); }

private:
    void drain()
    {
        m_stream.async_read_some(net::buffer(m_sink), [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (!error)
                self->drain();
        });
    }

    PhoneServer::Core &m_core;
    beast::tcp_stream m_stream;
    ConnectionSlot m_slot;
    std::array<char, 4096> m_sink{};
};

void closeSoon(PhoneServer::Core &core, beast::tcp_stream stream, ConnectionSlot slot)
{
    if (core.mayLinger())
        std::make_shared<LingeringClose>(core, std::move(stream), std::move(slot))->start();
    // Past the bound the socket just closes, reset or not: refusals in
    // flood must not take the descriptors that followers need.
}

} // namespace

// A page following the game: it gets the state on joining and each state
// after, in order. What it sends is read (so pings are answered and a close
// is seen) and dropped.
class WsSession : public Closable, public std::enable_shared_from_this<WsSession>
{
public:
    WsSession(PhoneServer::Core &core, tcp::socket socket, ConnectionSlot slot)
        : m_core(core), m_ws(std::move(socket)), m_slot(std::move(slot))
    {
        m_core.opened(this);
    }
    ~WsSession() override
    {
        if (m_following)
            m_core.removeFollower(this);
        m_core.closed(this);
    }

    void start(http::request<http::empty_body> request)
    {
        const ServiceLimits &limits = m_core.limits();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = limits.headerTimeout;
        timeout.idle_timeout = limits.pingTimeout;
        timeout.keep_alive_pings = true;
        m_ws.set_option(timeout);
        m_ws.read_message_max(std::size_t(limits.messageBytes));
        m_ws.auto_fragment(false);
        m_ws.async_accept(request, [self = shared_from_this()](beast::error_code error) { self->onAccepted(error); });
    }

    void send(const SharedText &text)
    {
        if (m_pendingBytes + qint64(text->size()) > m_core.limits().maxPendingBytes) {
            // A page that does not read would make us hold every later
            // state for it; it is dropped, and reconnects if it lives.
            abort();
            return;
        }
        m_queue.push_back(text);
        m_pendingBytes += qint64(text->size());
        if (m_queue.size() == 1)
            writeFront();
    }

    void abort() override
    {
        boost::system::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
    }

private:
    void onAccepted(beast::error_code error)
    {
        if (error)
            return;
        if (!m_core.addFollower(this)) {
            const QString why = QStringLiteral("Troppi telefoni collegati: al massimo %1. Riprovate tra poco.")
                                    .arg(m_core.limits().maxFollowers);
            m_ws.async_close(websocket::close_reason(websocket::close_code::policy_error, why.toStdString()),
                             [self = shared_from_this()](beast::error_code) {});
            return;
        }
        m_following = true;
        send(m_core.stateJson());
        read();
    }

    void read()
    {
        m_ws.async_read(m_in, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error)
                return;
            self->m_in.clear();
            self->read();
        });
    }

    void writeFront()
    {
        m_ws.text(true);
        m_ws.async_write(net::buffer(*m_queue.front()), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->onWritten(error);
        });
    }

    void onWritten(beast::error_code error)
    {
        if (error) {
            abort();
            return;
        }
        m_pendingBytes -= qint64(m_queue.front()->size());
        m_queue.pop_front();
        if (!m_queue.empty())
            writeFront();
    }

    PhoneServer::Core &m_core;
    websocket::stream<beast::tcp_stream> m_ws;
    ConnectionSlot m_slot;
    beast::flat_buffer m_in;
    std::deque<SharedText> m_queue;
    qint64 m_pendingBytes = 0;
    bool m_following = false;
};

namespace {

// One connection's requests, one at a time: the line and headers within
// their bound and deadline, never a body, and the answer written before the
// next is read.
class HttpSession : public Closable, public std::enable_shared_from_this<HttpSession>
{
public:
    HttpSession(PhoneServer::Core &core, tcp::socket socket, ConnectionSlot slot)
        : m_core(core), m_stream(std::move(socket)), m_slot(std::move(slot)),
          m_buffer(std::size_t(core.limits().headerBytes))
    {
        m_core.opened(this);
    }
    ~HttpSession() override
    {
        if (m_refusing)
            m_core.lingerEnded();
        m_core.closed(this);
    }

    void readRequest()
    {
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(m_core.limits().headerBytes));
        m_parser->body_limit(0);
        m_stream.expires_after(m_answered ? m_core.limits().idleTimeout : m_core.limits().headerTimeout);
        http::async_read_header(m_stream, m_buffer, *m_parser, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->onHeader(error);
        });
    }

    // Answers a connection refused on arrival; the request is not read.
    // It counts among the closing sockets from now on.
    void refuse(const Answer &answer)
    {
        m_refusing = true;
        m_core.lingerStarted();
        writeLast(answer, 11);
    }

    void abort() override { m_stream.close(); }

private:
    void onHeader(beast::error_code error)
    {
        if (error == http::error::header_limit || error == http::error::buffer_overflow) {
            writeLast(plainAnswer(http::status::request_header_fields_too_large, QStringLiteral("Richiesta troppo lunga.")),
                      11);
            return;
        }
        if (error == http::error::body_limit) {
            writeLast(tooLarge(), 11);
            return;
        }
        if (error && error.category() == http::make_error_code(http::error::bad_method).category()
            && error != http::error::end_of_stream && error != http::error::partial_message) {
            writeLast(plainAnswer(http::status::bad_request, QStringLiteral("Richiesta non valida.")), 11);
            return;
        }
        if (error)
            return;   // closed, reset or too slow: the socket goes with us
        if (!m_parser->is_done()) {
            // A body announced in chunks: answered without reading a byte of
            // it (a length is refused by the parser itself).
            writeLast(tooLarge(), m_parser->get().version());
            return;
        }
        http::request<http::empty_body> request = m_parser->release();
        const unsigned version = request.version();
        if (websocket::is_upgrade(request)) {
            if (request.method() == http::verb::get && pathOf(request) == eventsPath) {
                m_stream.expires_never();
                std::make_shared<WsSession>(m_core, m_stream.release_socket(), std::move(m_slot))
                    ->start(std::move(request));
                return;
            }
            writeLast(notFound(), version);
            return;
        }
        Answer answer = answerFor(m_core, request);
        // HTTP/1.0 and "Connection: close" end with their answer.
        answer.close = answer.close || version < 11 || !request.keep_alive();
        write(answer, version);
    }

    void write(const Answer &answer, unsigned version)
    {
        // A client that reads its answer too slowly holds its slot no longer
        // than one that sends too slowly.
        m_stream.expires_after(m_core.limits().idleTimeout);
        m_response = responseFor(answer, version);
        http::async_write(m_stream, *m_response,
                          [self = shared_from_this(), body = answer.body, last = answer.close](beast::error_code error,
                                                                                               std::size_t) {
                              if (error)
                                  return;
                              if (last) {
                                  self->closeAfterAnswer();
                                  return;
                              }
                              self->m_answered = true;
                              self->readRequest();
                          });
    }

    void writeLast(Answer answer, unsigned version)
    {
        answer.close = true;
        write(answer, version);
    }

    void closeAfterAnswer() { closeSoon(m_core, std::move(m_stream), std::move(m_slot)); }

    PhoneServer::Core &m_core;
    beast::tcp_stream m_stream;
    ConnectionSlot m_slot;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::empty_body>> m_parser;
    std::unique_ptr<Response> m_response;
    bool m_answered = false;
    bool m_refusing = false;
};

} // namespace

void PhoneServer::Core::publish(const HallSnapshot &snapshot)
{
    m_snapshot = snapshot;
    m_stateJson = shared(snapshotJson(snapshot, ++m_version).toStdString());
    // A follower dropped while sending goes only once its handlers end, so
    // the list is stable here; a copy keeps that true whatever send does.
    const std::vector<WsSession *> followers = m_followers;
    for (WsSession *follower : followers)
        follower->send(m_stateJson);
}

void serveHttp(PhoneServer::Core &core, tcp::socket socket, ConnectionSlot slot)
{
    std::make_shared<HttpSession>(core, std::move(socket), std::move(slot))->readRequest();
}

void refuse(PhoneServer::Core &core, tcp::socket socket, PhoneServer::Core::Admission why)
{
    if (!core.mayLinger())
        return;   // a flood of refusals: the socket closes at once
    Answer answer;
    if (why == PhoneServer::Core::Admission::AddressFull) {
        answer = refusalPage(QStringLiteral("Da questo apparecchio ci sono già %1 collegamenti al tabellone: "
                                            "chiudete le pagine in più.")
                                 .arg(core.limits().maxPerAddress));
        answer.status = http::status::too_many_requests;
    } else {
        answer = refusalPage(QStringLiteral("Troppi telefoni collegati al tabellone in questo momento."));
    }
    std::make_shared<HttpSession>(core, std::move(socket), ConnectionSlot())->refuse(answer);
}

} // namespace web
