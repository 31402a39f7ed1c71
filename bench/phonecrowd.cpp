// The hall's phones for the benchmarks, in a process of their own as phones
// are other computers: N pages follow the game on ws://HOST:PORT/eventi and
// note when each state reached them. The service takes only a few
// connections from one address, so each page connects from an address of
// its own in 127.0.0.0/8 (all of it loopback on Linux): 127.1.0.1,
// 127.1.0.2, ... never a .0 or a .255.
//
// It speaks with the bench that started it a line at a time:
//   connected <n>          n pages follow, once every page follows or has
//                          given up, or the time to connect is up
//   end                    (read) the game is over; the end of input too,
//                          and then the crowd ends once it has reported
//   receipt <count> <ns>   for each count of numbers drawn, the latest
//                          steady_clock time at which a page that had every
//                          state so far received that state; steady_clock
//                          is CLOCK_MONOTONIC, the bench's clock too
//   failed <n>             pages that lost their connection before the end
//   broken <n>             pages that missed a state or had one out of order
//   complete <n> of <N>    pages that had every number, each once, in order
// The receipts come once every page has the last number, or at end, or when
// the game's time is up; the pages then stay connected until the input ends.
// Why pages could not connect goes to stderr.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

struct Options
{
    std::string host = "127.0.0.1";
    unsigned short port = 0;
    int followers = 5000;
    int numbers = 90;
    // The loop's threads: one keeps runs comparable, two show whether the
    // crowd itself was what held the receipts back.
    int threads = 1;
    // Pages connecting at once: the service's listen backlog must never
    // overflow, or Linux drops the handshakes and the pages wait seconds to
    // try again.
    int connectConcurrency = 64;
    int attempts = 4;
    // A nice value, or SCHED_IDLE: running only when nothing else wants
    // the processor, so the crowd never delays what the bench times.
    int niceness = 0;
    bool idlePriority = false;
    std::chrono::seconds connectTime{120};
    std::chrono::seconds gameTime{600};
};

// A state is a few kilobytes: a megabyte holds any game's, and still bounds
// what a service gone wrong could make thousands of pages keep.
constexpr std::size_t maxStateBytes = 1 << 20;
constexpr auto tcpConnectTimeout = 5s;
constexpr auto handshakeTimeout = 10s;
// The service pings a page that has heard nothing for 15 s, so a minute of
// silence means the connection is gone.
constexpr auto idleTimeout = 60s;
constexpr auto retryPause = 200ms;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How many numbers a state holds, from the commas of "estratti" alone: the
// crowd must spend its time receiving, not parsing.
std::optional<int> drawnCount(std::string_view state)
{
    constexpr std::string_view key = "\"estratti\":[";
    const std::size_t start = state.find(key);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t first = start + key.size();
    const std::size_t end = state.find(']', first);
    if (end == std::string_view::npos)
        return std::nullopt;
    if (end == first)
        return 0;
    int commas = 0;
    for (std::size_t i = first; i < end; ++i)
        commas += state[i] == ',';
    return commas + 1;
}

// The index-th page's own address: 127.1.0.1 onwards, 254 to a last byte.
net::ip::address_v4 sourceAddress(int index)
{
    const unsigned z = unsigned(index % 254) + 1;
    const unsigned rest = unsigned(index / 254);
    const unsigned y = rest % 256;
    const unsigned x = 1 + rest / 256;
    return net::ip::address_v4((127u << 24) | (x << 16) | (y << 8) | z);
}

class Follower;

class Crowd
{
public:
    Crowd(net::io_context &context, const Options &options)
        : options(options),
          m_context(context),
          m_strand(net::make_strand(context)),
          m_deadline(m_strand),
          m_input(m_strand),
          m_latest(std::size_t(options.numbers) + 1)
    {
    }

    void start();

    const Options options;

    // From the followers' own strands.
    void followed(std::shared_ptr<Follower> follower);
    void retried(std::string why);
    void gaveUp(std::string why);
    void lost();
    void reachedLast(bool inOrder);
    void noteReceipt(int count, std::int64_t atNs)
    {
        std::atomic<std::int64_t> &latest = m_latest[std::size_t(count)];
        std::int64_t seen = latest.load(std::memory_order_relaxed);
        while (seen < atNs && !latest.compare_exchange_weak(seen, atNs, std::memory_order_relaxed)) {
        }
    }
    void noteBroken() { ++m_broken; }
    bool connecting() const { return m_connecting.load(); }

private:
    void launch();
    void settled();
    void announce();
    void watchInput();
    void endOfInput();
    void report();

    net::io_context &m_context;
    net::strand<net::io_context::executor_type> m_strand;
    std::vector<std::shared_ptr<Follower>> m_followers;
    net::steady_timer m_deadline;
    net::posix::stream_descriptor m_input;
    net::streambuf m_line;
    std::vector<std::atomic<std::int64_t>> m_latest;   // by count of numbers drawn
    std::atomic<int> m_broken = 0;
    std::atomic<bool> m_connecting = true;
    // The crowd's strand only.
    int m_launched = 0;
    int m_inFlight = 0;
    int m_following = 0;
    int m_gaveUp = 0;
    int m_finished = 0;
    int m_lost = 0;
    int m_complete = 0;
    bool m_reported = false;
    bool m_endAsked = false;
    // The pages stay connected after the report until the input ends, so
    // the bench can read the CPU time of both sides before they close.
    bool m_inputEnded = false;
    std::map<std::string, int> m_whyRetried;
    std::map<std::string, int> m_whyGaveUp;
};

// One page: connects from its own address, retries a few times, then reads
// every state until the end.
class Follower : public std::enable_shared_from_this<Follower>
{
public:
    Follower(Crowd &crowd, int index, net::io_context &context)
        : m_crowd(crowd), m_index(index), m_strand(net::make_strand(context)), m_retry(m_strand)
    {
    }

    void start()
    {
        net::post(m_strand, [self = shared_from_this()] { self->connect(); });
    }

    // The time to connect is up: a page still trying is not part of the
    // game.
    void abandon()
    {
        net::post(m_strand, [self = shared_from_this()] {
            if (!self->m_following)
                self->close();
        });
    }

    // Connected too late to count: the game may have begun without it.
    void drop()
    {
        net::post(m_strand, [self = shared_from_this()] { self->close(); });
    }

private:
    void connect()
    {
        ++m_attempt;
        m_ws.emplace(m_strand);
        tcp::socket &socket = beast::get_lowest_layer(*m_ws).socket();
        beast::error_code error;
        socket.open(tcp::v4(), error);
        if (!error) {
            // The port is chosen at connect time, for the pair of addresses:
            // thousands of pages bind without searching for a free port each.
            const int on = 1;
            ::setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
            socket.bind({sourceAddress(m_index), 0}, error);
        }
        if (error) {
            failed(error, "socket");
            return;
        }
        const tcp::endpoint server(net::ip::make_address(m_crowd.options.host), m_crowd.options.port);
        beast::get_lowest_layer(*m_ws).expires_after(tcpConnectTimeout);
        beast::get_lowest_layer(*m_ws).async_connect(server, [self = shared_from_this()](beast::error_code e) {
            self->onConnected(e);
        });
    }

    void onConnected(beast::error_code error)
    {
        if (error) {
            failed(error, "connect");
            return;
        }
        // The WebSocket's own deadlines take over from the TCP stream's.
        beast::get_lowest_layer(*m_ws).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = handshakeTimeout;
        timeout.idle_timeout = idleTimeout;
        timeout.keep_alive_pings = true;
        m_ws->set_option(timeout);
        m_ws->read_message_max(maxStateBytes);
        const std::string host = m_crowd.options.host + ':' + std::to_string(m_crowd.options.port);
        m_ws->async_handshake(host, "/eventi", [self = shared_from_this()](beast::error_code e) {
            self->onHandshake(e);
        });
    }

    void onHandshake(beast::error_code error)
    {
        if (error) {
            failed(error, "handshake");
            return;
        }
        m_following = true;
        m_crowd.followed(shared_from_this());
        read();
    }

    void failed(beast::error_code error, const char *step)
    {
        if (m_attempt < m_crowd.options.attempts && !m_closing && m_crowd.connecting()) {
            m_crowd.retried(std::string(step) + ": " + error.message());
            m_retry.expires_after(retryPause * m_attempt);
            m_retry.async_wait([self = shared_from_this()](beast::error_code e) {
                if (!e && !self->m_closing)
                    self->connect();
                else
                    self->m_crowd.gaveUp("closed while waiting to retry");
            });
            return;
        }
        m_crowd.gaveUp(std::string(step) + ": " + error.message());
    }

    void read()
    {
        m_ws->async_read(m_buffer, [self = shared_from_this()](beast::error_code e, std::size_t) { self->onRead(e); });
    }

    void onRead(beast::error_code error)
    {
        const std::int64_t at = nowNs();
        if (error) {
            if (!m_finished && !m_closing)
                m_crowd.lost();
            return;
        }
        const auto data = m_buffer.cdata();
        const std::optional<int> count = drawnCount({static_cast<const char *>(data.data()), data.size()});
        m_buffer.consume(m_buffer.size());
        if (!count) {
            breakOrder();
        } else if (*count != 0 && *count != m_seen) {
            if (*count == m_seen + 1 && *count <= m_crowd.options.numbers) {
                if (!m_broken)
                    m_crowd.noteReceipt(*count, at);
            } else {
                breakOrder();
            }
            m_seen = *count;
            if (m_seen >= m_crowd.options.numbers && !m_finished) {
                m_finished = true;
                m_crowd.reachedLast(!m_broken);
            }
        }
        read();
    }

    void close()
    {
        m_closing = true;
        m_retry.cancel();
        if (m_ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*m_ws).socket().close(ignored);
        }
    }

    void breakOrder()
    {
        if (!m_broken)
            m_crowd.noteBroken();
        m_broken = true;
    }

    Crowd &m_crowd;
    const int m_index;
    net::strand<net::io_context::executor_type> m_strand;
    net::steady_timer m_retry;
    std::optional<websocket::stream<beast::tcp_stream>> m_ws;
    beast::flat_buffer m_buffer;
    int m_attempt = 0;
    int m_seen = 0;
    bool m_following = false;
    bool m_broken = false;
    bool m_finished = false;
    bool m_closing = false;
};

void Crowd::start()
{
    m_followers.reserve(std::size_t(options.followers));
    for (int i = 0; i < options.followers; ++i)
        m_followers.push_back(std::make_shared<Follower>(*this, i, m_context));
    net::dispatch(m_strand, [this] {
        m_deadline.expires_after(options.connectTime);
        m_deadline.async_wait([this](beast::error_code error) {
            if (!error && m_connecting)
                announce();
        });
        watchInput();
        launch();
        settled();
    });
}

void Crowd::launch()
{
    while (m_connecting && m_inFlight < options.connectConcurrency && m_launched < options.followers) {
        ++m_inFlight;
        m_followers[std::size_t(m_launched++)]->start();
    }
}

void Crowd::followed(std::shared_ptr<Follower> follower)
{
    net::post(m_strand, [this, follower = std::move(follower)] {
        --m_inFlight;
        if (!m_connecting) {
            follower->drop();
            return;
        }
        ++m_following;
        launch();
        settled();
    });
}

void Crowd::retried(std::string why)
{
    net::post(m_strand, [this, why = std::move(why)] { ++m_whyRetried[why]; });
}

void Crowd::gaveUp(std::string why)
{
    net::post(m_strand, [this, why = std::move(why)] {
        --m_inFlight;
        ++m_gaveUp;
        ++m_whyGaveUp[why];
        launch();
        settled();
    });
}

void Crowd::lost()
{
    net::post(m_strand, [this] {
        ++m_lost;
        ++m_finished;
        settled();
    });
}

void Crowd::reachedLast(bool inOrder)
{
    net::post(m_strand, [this, inOrder] {
        ++m_finished;
        m_complete += inOrder;
        settled();
    });
}

void Crowd::settled()
{
    if (m_connecting && m_following + m_gaveUp == options.followers)
        announce();
    if (!m_connecting && m_finished >= m_following)
        report();
}

void Crowd::announce()
{
    m_connecting = false;
    std::printf("connected %d\n", m_following);
    std::fflush(stdout);
    for (const auto &[why, count] : m_whyRetried)
        std::fprintf(stderr, "phonecrowd: %d attempts to connect tried again after %s\n", count, why.c_str());
    for (const auto &[why, count] : m_whyGaveUp)
        std::fprintf(stderr, "phonecrowd: %d pages gave up after %s\n", count, why.c_str());
    for (int i = 0; i < m_launched; ++i)
        m_followers[std::size_t(i)]->abandon();
    m_deadline.expires_after(options.gameTime);
    m_deadline.async_wait([this](beast::error_code error) {
        if (!error)
            report();
    });
    settled();
    if (m_endAsked)
        report();
}

void Crowd::watchInput()
{
    if (!m_input.is_open()) {
        beast::error_code error;
        m_input.assign(::dup(STDIN_FILENO), error);
        if (error) {
            endOfInput();
            return;
        }
    }
    net::async_read_until(m_input, m_line, '\n', [this](beast::error_code error, std::size_t) {
        if (error) {
            endOfInput();
            return;
        }
        std::istream in(&m_line);
        std::string line;
        std::getline(in, line);
        if (line == "end") {
            m_endAsked = true;
            report();
        }
        watchInput();
    });
}

// Whoever started the crowd is done with it (or gone): the game ends, and
// the crowd once it has reported.
void Crowd::endOfInput()
{
    m_endAsked = true;
    m_inputEnded = true;
    report();
}

void Crowd::report()
{
    // Still connecting: announce() reports, when the end came meanwhile.
    if (m_connecting)
        return;
    if (!m_reported) {
        m_reported = true;
        for (int count = 1; count <= options.numbers; ++count) {
            const std::int64_t at = m_latest[std::size_t(count)].load();
            if (at > 0)
                std::printf("receipt %d %lld\n", count, static_cast<long long>(at));
        }
        std::printf("failed %d\nbroken %d\ncomplete %d of %d\n", m_lost, m_broken.load(), m_complete,
                    options.followers);
        std::fflush(stdout);
    }
    if (m_inputEnded)
        m_context.stop();
}

bool parse(int argc, char *argv[], Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char *value = argv[++i];
        const int number = std::atoi(value);
        if (name == "--host")
            options.host = value;
        else if (name == "--port")
            options.port = static_cast<unsigned short>(number);
        else if (name == "--followers")
            options.followers = number;
        else if (name == "--numbers")
            options.numbers = number;
        else if (name == "--threads")
            options.threads = number;
        else if (name == "--connect-concurrency")
            options.connectConcurrency = number;
        else if (name == "--attempts")
            options.attempts = number;
        else if (name == "--priority" && std::string_view(value) == "idle")
            options.idlePriority = true;
        else if (name == "--priority")
            options.niceness = number;
        else if (name == "--connect-timeout-s")
            options.connectTime = std::chrono::seconds(number);
        else if (name == "--timeout-s")
            options.gameTime = std::chrono::seconds(number);
        else
            return false;
    }
    return options.port != 0 && options.followers > 0 && options.followers <= 254 * 256 * 254
        && options.numbers > 0 && options.threads >= 1 && options.connectConcurrency >= 1 && options.attempts >= 1;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: phonecrowd --port PORT [--host 127.0.0.1] [--followers 5000] [--numbers 90]\n"
                     "                  [--threads 1] [--connect-concurrency 64] [--attempts 4] [--priority NICE|idle]\n"
                     "                  [--connect-timeout-s 120] [--timeout-s 600]\n");
        return 2;
    }
    // Thousands of sockets need the hard limit on open files, not the soft.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Before any thread starts, so that every thread has it.
    if (options.idlePriority) {
        const sched_param lowest{};
        sched_setscheduler(0, SCHED_IDLE, &lowest);
    } else if (options.niceness != 0) {
        setpriority(PRIO_PROCESS, 0, options.niceness);
    }

    net::io_context context(options.threads);
    Crowd crowd(context, options);
    crowd.start();
    std::vector<std::thread> helpers;
    for (int i = 1; i < options.threads; ++i)
        helpers.emplace_back([&context] { context.run(); });
    context.run();
    for (std::thread &helper : helpers)
        helper.join();
    return 0;
}
