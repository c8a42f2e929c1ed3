#include "host/live/live_server.h"

// Boost 1.74's Asio uses std::exchange without including it, under C++20.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <mutex>

#include "host/core/host_error.h"
#include "host/live/live_page.h"
#include "host/report/frame_tiles.h"
#include "host/report/frame_writer.h"
#include "host/system/sockets.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using JSON = nlohmann::json;
using CLOCK = std::chrono::steady_clock;
using REPLY = http::response<http::string_body>;

// A request's header must come whole, and its body after it, within this
// of the connection's last answer; one that does not is let go.
constexpr auto REQUEST_WAIT = std::chrono::seconds(LIVE_REQUEST_SECONDS);
constexpr auto WRITE_WAIT = std::chrono::seconds(5);
constexpr size_t HEADER_BYTES_MAX = 8192;

bool ipv4_literal(const std::string& name) {
  beast::error_code error;
  asio::ip::make_address_v4(name, error);
  return !error;
}

bool loopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost" ||
         (ipv4_literal(address) && address.rfind("127.", 0) == 0);
}

// One record of the stream: the lengths, the header, the payload.
void record_append(std::string& out, const std::string& header, const std::string& payload = {}) {
  // Shifting writes the low byte first whatever the machine's own byte order: 300 (0x012C) goes
  // out as 2C 01 00 00.
  auto put = [&](uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  };
  // Both lengths go before either body, so a reader knows the whole record's size after 8 bytes.
  // The hello header is 16 bytes with no payload, so its record starts with the lengths 16 and 0.
  put(static_cast<uint32_t>(header.size()));
  put(static_cast<uint32_t>(payload.size()));
  out += header;
  out += payload;
}

// What one page has been sent, and the picture it holds, so it is sent
// only what changed since.
struct STREAM {
  LIVE_WATCH watch;
  std::shared_ptr<const FRAME_TILES> shown;
  // The input id of the last frame record sent; stream_next compares it to notice a picture that
  // answers a newer input.
  uint64_t input_id = 0;
  bool started = false;
};

// Built through the JSON library so that quotes in the text, as around a Host value, are escaped.
std::string error_json(const std::string& text) { return JSON{{"error", text}}.dump(); }

// The headers every answer carries: nothing cached, framed or sniffed,
// and no script but the page's own.
const std::pair<const char*, const char*> SAFE_HEADERS[] = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy",
     "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; frame-ancestors 'none'"},
};

REPLY reply_make(unsigned status, std::string body, const char* type = "application/json") {
  REPLY reply{static_cast<http::status>(status), 11};
  for (const auto& [name, value] : SAFE_HEADERS) reply.set(name, value);
  reply.set(http::field::content_type, type);
  reply.body() = std::move(body);
  return reply;
}

}  // namespace

bool live_request_addressed(const std::string& address, int port, const std::string& host,
                            const std::string* origin, std::string& why) {
  std::string name = host, suffix = ":" + std::to_string(port);
  // The size test also refuses a Host that is nothing but ":8080", and keeps the subtraction after
  // it from wrapping below zero.
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    why = "the request's Host \"" + host + "\" does not name this server's port " + std::to_string(port);
    return false;
  }
  name.resize(name.size() - suffix.size());
  // An IPv6 Host comes in brackets, but the address is held without them: "[::1]" becomes "::1".
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  bool any = address == "0.0.0.0" || address == "::";
  // A server bound to all interfaces cannot know which of its addresses the user typed, so it
  // takes an IPv4 literal as well as a loopback name. Other host names are refused even then.
  bool named = name == address || ((loopback(address) || any) && loopback(name)) || (any && ipv4_literal(name));
  if (!named) {
    why = "the request's Host \"" + host + "\" is not the address this server serves";
    return false;
  }
  // Compared with the Host as it was sent, port included, so the origin must match in scheme, name
  // and port. A null origin means the header was absent, and passes.
  if (origin && *origin != "http://" + host) {
    why = "the request comes from another site (Origin \"" + *origin + "\")";
    return false;
  }
  return true;
}

// The server: one thread answers every connection, waiting on none, so a
// connection that is idle, slow or half-closed holds nothing but its own
// socket; a page's stream is written on a thread of its own, and the
// answers to messages come from the loop through one thread that waits
// for them in order.
struct LIVE_SERVER::IMPL {
  IMPL(LIVE_CHANNEL& channel, std::string address) : channel(channel), address(std::move(address)) {}

  struct CONNECTION;
  struct STREAM_THREAD {
    std::thread thread;
    SYSTEM_SOCKET socket = SYSTEM_SOCKET_NONE;
    std::atomic<bool> done{false};
  };
  struct WAITING_REPLY {
    std::future<LIVE_REPLY> reply;
    CLOCK::time_point until;
    std::function<void(LIVE_REPLY)> then;
  };

  LIVE_CHANNEL& channel;
  std::string address;
  int port = 0;
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  std::list<std::shared_ptr<CONNECTION>> connections;  // the io thread's
  std::mutex streams_mutex;
  std::list<STREAM_THREAD> stream_threads;
  // Answers the loop owes, oldest first.
  std::mutex waiting_mutex;
  std::condition_variable waiting_changed;
  std::deque<WAITING_REPLY> waiting;
  bool stopping = false;
  std::thread waiter;
  // In the first record of every stream: what the page builds its
  // controls from.
  const JSON schema = live_schema_json();
  // The message rate, as a bucket refilled at the rate allowed.
  double tokens = LIVE_MESSAGES_PER_SECOND;
  CLOCK::time_point refilled = CLOCK::now();

  bool rate_take() {
    auto now = CLOCK::now();
    tokens = std::min<double>(LIVE_MESSAGES_PER_SECOND,
                              tokens + std::chrono::duration<double>(now - refilled).count() * LIVE_MESSAGES_PER_SECOND);
    refilled = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }

  void accept();
  void admit(tcp::socket socket);
  void route(const std::shared_ptr<CONNECTION>& connection, http::request<http::string_body>& request);
  void input(const std::shared_ptr<CONNECTION>& connection, const std::string& body);
  void stream_start(const std::shared_ptr<CONNECTION>& connection);
  void stream_write(SYSTEM_SOCKET socket, const LIVE_WATCH& watch, STREAM_THREAD& self);
  bool stream_next(STREAM& stream, std::string& out);
  void waiter_run();
  void reply_wait(std::future<LIVE_REPLY> reply, std::function<void(LIVE_REPLY)> then);
};

struct LIVE_SERVER::IMPL::CONNECTION : std::enable_shared_from_this<CONNECTION> {
  CONNECTION(IMPL& server, tcp::socket socket, std::string client)
      : server(server), stream(std::move(socket)), client(std::move(client)) {}

  IMPL& server;
  beast::tcp_stream stream;
  beast::flat_buffer buffer;
  std::string client;
  std::optional<http::request_parser<http::string_body>> parser;
  bool reading = false;  // waiting for a request: may be let go for another
  CLOCK::time_point since = CLOCK::now();
  bool gone = false;
  // The request read whole, and whether its client keeps the connection.
  bool whole = false, keep_alive = false;

  void read() {
    whole = keep_alive = false;
    parser.emplace();
    parser->header_limit(HEADER_BYTES_MAX);
    parser->body_limit(LIVE_MESSAGE_MAX_BYTES);
    reading = true;
    since = CLOCK::now();
    stream.expires_after(REQUEST_WAIT);
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, size_t) { self->header_read(error); });
  }

  // A refusal before the request is read whole ends the connection, since
  // what is left of the request cannot be told from the next one.
  void refuse(unsigned status, const std::string& why, bool read_whole) {
    if (read_whole) request_whole();
    respond(reply_make(status, error_json(why)));
  }

  void request_whole() {
    whole = true;
    keep_alive = parser->keep_alive();
  }

  void header_read(beast::error_code error) {
    reading = false;
    if (gone || error == asio::error::operation_aborted) return;
    if (error == http::error::end_of_stream || error == asio::error::eof || error == asio::error::connection_reset)
      return end();
    if (error == beast::error::timeout) {
      if (buffer.size() == 0) return end();  // idle: no request began
      return refuse(408, "the request's header did not come whole within " + std::to_string(LIVE_REQUEST_SECONDS) +
                             " s", false);
    }
    // The parser stops on a length it will not read, with the header as
    // far as it got.
    if (error == http::error::body_limit)
      return refuse(413, "a message is limited to " + std::to_string(LIVE_MESSAGE_MAX_BYTES) + " bytes; this one has " +
                             std::string(parser->get()[http::field::content_length]), false);
    if (error == http::error::header_limit)
      return refuse(431, "the request's header is over " + std::to_string(HEADER_BYTES_MAX) + " bytes", false);
    if (error) return refuse(400, "the request is not HTTP the live view reads: " + error.message(), false);
    const auto& header = parser->get();
    std::string why, origin(header[http::field::origin]);
    if (!live_request_addressed(server.address, server.port, std::string(header[http::field::host]),
                                header.count(http::field::origin) ? &origin : nullptr, why))
      return refuse(403, why, parser->is_done());
    if (parser->is_done()) return route();
    stream.expires_after(REQUEST_WAIT);
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, size_t) { self->body_read(error); });
  }

  void body_read(beast::error_code error) {
    if (gone || error == asio::error::operation_aborted) return;
    if (error == beast::error::timeout)
      return refuse(408, "the request's body did not come whole within " + std::to_string(LIVE_REQUEST_SECONDS) + " s",
                    false);
    if (error == http::error::body_limit)
      return refuse(413, "a message is limited to " + std::to_string(LIVE_MESSAGE_MAX_BYTES) + " bytes", false);
    if (error) return end();
    route();
  }

  void route() {
    request_whole();
    http::request<http::string_body> request = parser->release();
    server.route(shared_from_this(), request);
  }

  void respond(REPLY reply) {
    if (gone) return;
    auto held = std::make_shared<REPLY>(std::move(reply));
    bool keep = whole && keep_alive;
    held->keep_alive(keep);
    if (keep) held->set("Keep-Alive", "timeout=" + std::to_string(LIVE_REQUEST_SECONDS));
    held->prepare_payload();
    stream.expires_after(WRITE_WAIT);
    http::async_write(stream, *held, [self = shared_from_this(), held, keep](beast::error_code error, size_t) {
      if (error) return self->end();
      if (!keep) return self->linger();
      self->read();
    });
  }

  // After the last answer, what the client still sends (a body refused
  // unread) is read and dropped for a moment before the connection is
  // closed: closed at once, the unread bytes would reset it, and the
  // client could lose the answer.
  void linger() {
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.expires_after(std::chrono::seconds(1));
    buffer.clear();
    stream.async_read_some(buffer.prepare(16384), [self = shared_from_this()](beast::error_code error, size_t got) {
      if (error || ++self->lingered > 64) return self->end();
      self->buffer.commit(got);
      self->linger();
    });
  }
  int lingered = 0;

  void end() {
    if (gone) return;
    gone = true;
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
    server.connections.remove(shared_from_this());
  }
};

void LIVE_SERVER::IMPL::accept() {
  acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) admit(std::move(socket));
    accept();
  });
}

// Every client gets its connections up to a bound; past it, the one of
// its connections that has waited longest for a request is let go, so a
// page always gets in however many idle ones are open.
void LIVE_SERVER::IMPL::admit(tcp::socket socket) {
  socket_private(static_cast<SYSTEM_SOCKET>(socket.native_handle()));
  beast::error_code error;
  socket.set_option(tcp::no_delay(true), error);
  std::string client = socket.remote_endpoint(error).address().to_string();
  auto connection = std::make_shared<CONNECTION>(*this, std::move(socket), client);
  auto count = [&](bool same_client) {
    return std::count_if(connections.begin(), connections.end(),
                         [&](const auto& c) { return !same_client || c->client == client; });
  };
  while (count(true) >= LIVE_CONNECTIONS_PER_CLIENT || count(false) >= LIVE_CONNECTIONS_MAX) {
    std::shared_ptr<CONNECTION> oldest;
    for (const auto& c : connections)
      if (c->reading && (!oldest || c->since < oldest->since) &&
          (c->client == client || count(true) < LIVE_CONNECTIONS_PER_CLIENT))
        oldest = c;
    if (!oldest) {
      connections.push_back(connection);
      return connection->refuse(503, "too many connections: at most " + std::to_string(LIVE_CONNECTIONS_PER_CLIENT) +
                                         " from one client, " + std::to_string(LIVE_CONNECTIONS_MAX) + " in all",
                                false);
    }
    oldest->end();
  }
  connections.push_back(connection);
  connection->read();
}

void LIVE_SERVER::IMPL::route(const std::shared_ptr<CONNECTION>& connection,
                              http::request<http::string_body>& request) {
  std::string path(request.target());
  if (size_t query = path.find('?'); query != std::string::npos) path.resize(query);
  if (request.method() == http::verb::post && path == "/input") return input(connection, request.body());
  if (request.method() != http::verb::get)
    return connection->respond(
        reply_make(405, error_json("the live view answers GET, and POST to /input; not " +
                                   std::string(request.method_string()) + " " + path)));
  if (path == "/stream") return stream_start(connection);
  const PAGE_FILE* asset = path.size() > 1 && path.find('/', 1) == std::string::npos
                               ? page_file_find(LIVE_PAGE_FILES, path)
                               : (path == "/" ? page_file_find(LIVE_PAGE_FILES, "/index.html") : nullptr);
  if (!asset) return connection->respond(reply_make(404, error_json("the live view serves no " + path)));
  connection->respond(reply_make(200, std::string(asset->content.data(), asset->content.size()), asset->type));
}

void LIVE_SERVER::IMPL::input(const std::shared_ptr<CONNECTION>& connection, const std::string& body) {
  if (!rate_take())
    return connection->respond(reply_make(
        429, error_json("too many messages: at most " + std::to_string(LIVE_MESSAGES_PER_SECOND) + " a second")));
  LIVE_INPUT message;
  try {
    message = live_message_parse(body);
  } catch (const LIVE_MESSAGE_ERROR& e) {
    return connection->respond(reply_make(400, error_json(e.what())));
  }
  std::optional<std::future<LIVE_REPLY>> reply = channel.submit(message);
  if (!reply)
    return connection->respond(reply_make(503, error_json("the panel is busy: too many messages wait")));
  reply_wait(std::move(*reply), [this, connection](LIVE_REPLY answer) {
    asio::post(io, [connection, answer = std::move(answer)]() mutable {
      connection->respond(reply_make(static_cast<unsigned>(answer.status), std::move(answer.body)));
    });
  });
}

void LIVE_SERVER::IMPL::reply_wait(std::future<LIVE_REPLY> reply, std::function<void(LIVE_REPLY)> then) {
  std::lock_guard lock(waiting_mutex);
  waiting.push_back({std::move(reply), CLOCK::now() + std::chrono::seconds(5), std::move(then)});
  waiting_changed.notify_one();
}

// The loop answers in the order it was asked, so the oldest answer owed
// is the next to come.
void LIVE_SERVER::IMPL::waiter_run() {
  std::unique_lock lock(waiting_mutex);
  for (;;) {
    waiting_changed.wait(lock, [&] { return stopping || !waiting.empty(); });
    if (waiting.empty()) return;
    WAITING_REPLY next = std::move(waiting.front());
    waiting.pop_front();
    lock.unlock();
    if (next.reply.wait_until(next.until) == std::future_status::ready)
      next.then(next.reply.get());
    else
      next.then({504, error_json("the panel did not answer in time")});
    lock.lock();
  }
}

void LIVE_SERVER::IMPL::stream_start(const std::shared_ptr<CONNECTION>& connection) {
  std::optional<LIVE_WATCH> watch = channel.page_join();
  if (!watch)
    return connection->respond(reply_make(
        503, JSON{{"error", std::to_string(LIVE_PAGES_MAX) +
                                " pages watch the panel already, and no more may at once: close one of them and "
                                "load this page again"},
                  {"pages_max", LIVE_PAGES_MAX}}
                 .dump()));
  // The stream leaves the io thread for one of its own, on a descriptor
  // that blocks, with a deadline on each write.
  SYSTEM_SOCKET socket = socket_blocking_copy(
      static_cast<SYSTEM_SOCKET>(connection->stream.socket().native_handle()), static_cast<int>(WRITE_WAIT.count()));
  connection->gone = true;
  beast::error_code ignored;
  connection->stream.socket().close(ignored);
  connections.remove(connection);
  if (socket == SYSTEM_SOCKET_NONE) {
    channel.page_leave(watch->page);
    return;
  }
  std::lock_guard lock(streams_mutex);
  stream_threads.remove_if([](STREAM_THREAD& t) {
    if (!t.done) return false;
    t.thread.join();
    return true;
  });
  STREAM_THREAD& slot = stream_threads.emplace_back();
  slot.socket = socket;
  slot.thread = std::thread([this, socket, watch = *watch, &slot] { stream_write(socket, watch, slot); });
}

void LIVE_SERVER::IMPL::stream_write(SYSTEM_SOCKET socket, const LIVE_WATCH& watch, STREAM_THREAD& self) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n";
  for (const auto& [name, value] : SAFE_HEADERS) head += std::string(name) + ": " + value + "\r\n";
  head += "\r\n";
  STREAM stream;
  stream.watch = watch;
  bool open = socket_write_all(socket, head);
  while (open) {
    std::string records;
    bool more = stream_next(stream, records);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", records.size());
    open = socket_write_all(socket, size + records + "\r\n") && more;
    if (!more) socket_write_all(socket, "0\r\n\r\n");
  }
  socket_shutdown(socket);
  {
    std::lock_guard lock(streams_mutex);
    socket_close(socket);
    self.socket = SYSTEM_SOCKET_NONE;
  }
  channel.page_leave(watch.page);
  self.done = true;
}

// The next records for a page; false once the channel is closed.
bool LIVE_SERVER::IMPL::stream_next(STREAM& stream, std::string& out) {
  if (!stream.started) {
    stream.started = true;
    record_append(out, JSON{{"kind", "hello"}, {"schema", schema}, {"page", stream.watch.page}}.dump());
  }
  LIVE_UPDATE update = channel.wait(stream.watch.cursor, std::chrono::seconds(10));
  if (channel.closed()) {
    record_append(out, JSON{{"kind", "closed"}}.dump());
    return false;
  }
  for (const std::string& notice : update.notices) record_append(out, notice);
  if (update.state) record_append(out, *update.state);
  if (update.picture) {
    const LIVE_PICTURE& picture = *update.picture;
    FRAME_DELTA delta = frame_tiles_delta(stream.shown.get(), *picture.tiles);
    stream.shown = picture.tiles;
    if (!delta.regions.empty() || picture.input_id != stream.input_id) {
      stream.input_id = picture.input_id;
      std::string png = delta.regions.empty() ? std::string()
                                              : png_rgb_encode("the live picture", delta.width, delta.height,
                                                               delta.rgb.data());
      record_append(out,
                    JSON{{"kind", "frame"},
                         {"number", picture.number},
                         {"key", delta.key},
                         {"width", picture.width},
                         {"height", picture.height},
                         {"scale", picture.scale},
                         {"screen", {picture.screen_width, picture.screen_height}},
                         {"input", picture.input_id},
                         {"regions", frame_delta_regions(delta)}}
                        .dump(),
                    png);
    }
  }
  // Something goes out at least every few seconds, so a page gone is
  // found by the failed write.
  if (out.empty()) record_append(out, JSON{{"kind", "idle"}}.dump());
  return true;
}

LIVE_SERVER::LIVE_SERVER(LIVE_CHANNEL& channel, const std::string& address, int port)
    : impl_(std::make_unique<IMPL>(channel, address)) {
  if (port < 1 || port > 65535) throw HOST_INPUT_ERROR("--port must be from 1 to 65535");
  beast::error_code error;
  asio::ip::address bound = asio::ip::make_address(address == "localhost" ? "127.0.0.1" : address, error);
  if (error) throw HOST_INPUT_ERROR("cannot serve on " + address + ": not an address of this machine's");
  for (int candidate = port; candidate < port + LIVE_PORT_TRIES && candidate <= 65535; ++candidate) {
    tcp::acceptor& acceptor = impl_->acceptor;
    tcp::endpoint at(bound, static_cast<unsigned short>(candidate));
    acceptor.open(at.protocol(), error);
    if (error) break;
    // Not SO_REUSEPORT, nor Windows' SO_REUSEADDR: that would share the
    // port with any other process of the user's that binds it too, handing
    // each some of the connections, and a second live view would take the
    // first one's page.
    socket_listen_prepare(static_cast<SYSTEM_SOCKET>(acceptor.native_handle()));
    acceptor.bind(at, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (!error) {
      port_ = impl_->port = candidate;
      return;
    }
    beast::error_code ignored;
    acceptor.close(ignored);
  }
  throw HOST_INPUT_ERROR("cannot serve on " + address + ": ports " + std::to_string(port) + " to " +
                         std::to_string(port + LIVE_PORT_TRIES - 1) + " are all taken, or the address is not this machine's");
}

LIVE_SERVER::~LIVE_SERVER() { stop(); }

std::string LIVE_SERVER::url() const {
  std::string host = impl_->address == "0.0.0.0" ? "127.0.0.1" : impl_->address;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port_) + "/";
}

void LIVE_SERVER::start() {
  impl_->accept();
  impl_->waiter = std::thread([this] { impl_->waiter_run(); });
  thread_ = std::thread([this] { impl_->io.run(); });
}

void LIVE_SERVER::stop() {
  impl_->channel.close();
  if (thread_.joinable()) {
    asio::post(impl_->io, [this] {
      beast::error_code ignored;
      impl_->acceptor.close(ignored);
      auto all = impl_->connections;
      for (const auto& connection : all) connection->end();
    });
    // The answers still owed go out before the connections do.
    {
      std::lock_guard lock(impl_->waiting_mutex);
      impl_->stopping = true;
      impl_->waiting_changed.notify_all();
    }
    if (impl_->waiter.joinable()) impl_->waiter.join();
    impl_->io.stop();
    thread_.join();
  }
  // A page that stopped reading is cut off, so its thread ends too.
  std::list<IMPL::STREAM_THREAD> threads;
  {
    std::lock_guard lock(impl_->streams_mutex);
    for (IMPL::STREAM_THREAD& t : impl_->stream_threads)
      if (t.socket != SYSTEM_SOCKET_NONE) socket_shutdown(t.socket);
    threads.splice(threads.begin(), impl_->stream_threads);
  }
  for (IMPL::STREAM_THREAD& t : threads)
    if (t.thread.joinable()) t.thread.join();
}
