#include "host/live/live_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <mutex>

#include "host/core/host_error.h"
#include "host/live/live_page.h"
#include "host/report/frame_delta.h"
#include "host/report/frame_writer.h"

namespace {

using JSON = nlohmann::json;

bool ipv4_literal(const std::string& name) {
  in_addr address;
  return inet_pton(AF_INET, name.c_str(), &address) == 1;
}

bool loopback(const std::string& address) {
  return address == "127.0.0.1" || address == "::1" || address == "localhost" ||
         (ipv4_literal(address) && address.rfind("127.", 0) == 0);
}

// One record of the stream: the lengths, the header, the payload.
void record_append(std::string& out, const std::string& header, const std::string& payload = {}) {
  auto put = [&](uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
  };
  put(static_cast<uint32_t>(header.size()));
  put(static_cast<uint32_t>(payload.size()));
  out += header;
  out += payload;
}

// What one page has been sent, and the picture it holds, so it is sent
// only what changed since.
struct STREAM {
  LIVE_CURSOR cursor;
  FRAME_DELTA_ENCODER encoder;
  uint64_t input_id = 0;
  bool started = false;
};

std::string error_json(const std::string& text) { return JSON{{"error", text}}.dump(); }

}  // namespace

bool live_request_addressed(const std::string& address, int port, const std::string& host,
                            const std::string* origin, std::string& why) {
  std::string name = host, suffix = ":" + std::to_string(port);
  if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    why = "the request's Host \"" + host + "\" does not name this server's port " + std::to_string(port);
    return false;
  }
  name.resize(name.size() - suffix.size());
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  bool any = address == "0.0.0.0" || address == "::";
  bool named = name == address || ((loopback(address) || any) && loopback(name)) || (any && ipv4_literal(name));
  if (!named) {
    why = "the request's Host \"" + host + "\" is not the address this server serves";
    return false;
  }
  if (origin && *origin != "http://" + host) {
    why = "the request comes from another site (Origin \"" + *origin + "\")";
    return false;
  }
  return true;
}

struct LIVE_SERVER::IMPL {
  IMPL(LIVE_CHANNEL& channel, std::string address) : channel(channel), address(std::move(address)) {}

  LIVE_CHANNEL& channel;
  std::string address;
  int port = 0;
  httplib::Server server;
  std::atomic<int> streams{0};
  // The message rate, as a bucket refilled at the rate allowed.
  std::mutex rate_mutex;
  double tokens = LIVE_MESSAGES_PER_SECOND;
  std::chrono::steady_clock::time_point refilled = std::chrono::steady_clock::now();

  bool rate_take() {
    std::lock_guard lock(rate_mutex);
    auto now = std::chrono::steady_clock::now();
    tokens = std::min<double>(LIVE_MESSAGES_PER_SECOND,
                              tokens + std::chrono::duration<double>(now - refilled).count() * LIVE_MESSAGES_PER_SECOND);
    refilled = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }

  // The first record of every stream: the schema the page builds its
  // controls from.
  const std::string hello = JSON{{"kind", "hello"}, {"schema", live_schema_json()}}.dump();

  void routes();
  bool stream_next(STREAM& stream, httplib::DataSink& sink);
};

void LIVE_SERVER::IMPL::routes() {
  server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; frame-ancestors 'none'");
    std::string why;
    std::string origin = request.get_header_value("Origin");
    if (!live_request_addressed(address, port, request.get_header_value("Host"),
                                request.has_header("Origin") ? &origin : nullptr, why)) {
      response.status = 403;
      response.set_content(error_json(why), "application/json");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.Post("/input", [this](const httplib::Request& request, httplib::Response& response) {
    if (!rate_take()) {
      response.status = 429;
      response.set_content(error_json("too many messages: at most " + std::to_string(LIVE_MESSAGES_PER_SECOND) +
                                      " a second"),
                           "application/json");
      return;
    }
    LIVE_INPUT input;
    try {
      input = live_message_parse(request.body);
    } catch (const LIVE_MESSAGE_ERROR& e) {
      response.status = 400;
      response.set_content(error_json(e.what()), "application/json");
      return;
    }
    std::optional<std::future<LIVE_REPLY>> reply = channel.submit(input);
    if (!reply) {
      response.status = 503;
      response.set_content(error_json("the panel is busy: too many messages wait"), "application/json");
      return;
    }
    if (reply->wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      response.status = 504;
      response.set_content(error_json("the panel did not answer in time"), "application/json");
      return;
    }
    LIVE_REPLY answer = reply->get();
    response.status = answer.status;
    response.set_content(answer.body, "application/json");
  });

  server.Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
    if (streams.fetch_add(1) >= LIVE_STREAMS_MAX) {
      streams.fetch_sub(1);
      response.status = 503;
      response.set_content(error_json("at most " + std::to_string(LIVE_STREAMS_MAX) + " pages watch at once"),
                           "application/json");
      return;
    }
    auto stream = std::make_shared<STREAM>();
    response.set_chunked_content_provider(
        "application/octet-stream",
        [this, stream](size_t, httplib::DataSink& sink) { return stream_next(*stream, sink); },
        [this](bool) { streams.fetch_sub(1); });
  });

  // Last, so the routes above are not taken for assets.
  server.Get(R"(/|/[^/]*)", [](const httplib::Request& request, httplib::Response& response) {
    const PAGE_FILE* asset = page_file_find(LIVE_PAGE_FILES, request.path == "/" ? "/index.html" : request.path);
    if (!asset) {
      response.status = 404;
      response.set_content(error_json("the live view serves no " + request.path), "application/json");
      return;
    }
    response.set_content(asset->content.data(), asset->content.size(), asset->type);
  });
}

bool LIVE_SERVER::IMPL::stream_next(STREAM& stream, httplib::DataSink& sink) {
  std::string out;
  if (!stream.started) {
    stream.started = true;
    record_append(out, hello);
  }
  LIVE_UPDATE update = channel.wait(stream.cursor, std::chrono::seconds(10));
  if (channel.closed()) {
    record_append(out, JSON{{"kind", "closed"}}.dump());
    sink.write(out.data(), out.size());
    sink.done();
    return false;
  }
  for (const std::string& notice : update.notices) record_append(out, notice);
  if (update.state) record_append(out, *update.state);
  if (update.picture) {
    const LIVE_PICTURE& picture = *update.picture;
    FRAME_DELTA delta = stream.encoder.encode(picture.rgb.data(), picture.width, picture.height, false);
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
                         {"input", picture.input_id},
                         {"regions", frame_delta_regions(delta)}}
                        .dump(),
                    png);
    }
  }
  // Something goes out at least every few seconds, so a page gone is
  // found by the failed write.
  if (out.empty()) record_append(out, JSON{{"kind", "idle"}}.dump());
  return sink.write(out.data(), out.size());
}

LIVE_SERVER::LIVE_SERVER(LIVE_CHANNEL& channel, const std::string& address, int port)
    : impl_(std::make_unique<IMPL>(channel, address)) {
  if (port < 1 || port > 65535) throw HOST_INPUT_ERROR("--port must be from 1 to 65535");
  // The library's default would share the port with any other process
  // of the user's that binds it too, handing each some of the
  // connections: a second live view would take the first one's page.
  impl_->server.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  impl_->server.set_payload_max_length(LIVE_MESSAGE_MAX_BYTES);
  impl_->server.set_tcp_nodelay(true);
  impl_->server.set_keep_alive_max_count(1000000);
  impl_->server.set_read_timeout(std::chrono::seconds(30));
  impl_->server.set_write_timeout(std::chrono::seconds(5));
  impl_->routes();
  for (int candidate = port; candidate < port + LIVE_PORT_TRIES && candidate <= 65535; ++candidate)
    if (impl_->server.bind_to_port(address, candidate)) {
      port_ = impl_->port = candidate;
      return;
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
  thread_ = std::thread([this] { impl_->server.listen_after_bind(); });
}

void LIVE_SERVER::stop() {
  impl_->channel.close();
  impl_->server.stop();
  if (thread_.joinable()) thread_.join();
}
