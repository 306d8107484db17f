#include "bridge/bridge.hpp"

#include <cstdio>
#include <mutex>

#include "appdef/authorize_invocation.hpp"
#include "appdef/classify_origin.hpp"
#include "bridge/bridge_message_parser.hpp"
#include "bridge/bridge_request_parser.hpp"
#include "bridge/message_limits.hpp"
#include "bridge/message_reply.hpp"
#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

// Every answer of the command scheme may be read by any page, and so may the outcome header:
// what keeps pages out is the invoke key and the permission check, not CORS.
HttpHeaders cors_headers() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Expose-Headers", std::string(names::kResponseStatusHeader)}};
}

HttpResponse plain_text_response(int status, std::string text) {
  HttpResponse response{
      .status = status, .headers = {{"Content-Type", "text/plain"}}, .body = std::move(text)};
  for (auto& header : cors_headers()) {
    response.headers.push_back(std::move(header));
  }
  return response;
}

void write_to_standard_error(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The channel fetch, which every page may make, reads nothing but its channel-id header: what a
// page puts in its payload is never parsed, however large.
bool reads_payload(const ParsedCall& call) {
  return call.command != names::kChannelFetchCommand;
}

}  // namespace

// Forwards to the transport once it is connected, so that plug-ins, channels and events can
// hold the page host from the moment the bridge exists.
class Bridge::PageRelay final : public PageHost {
 public:
  void connect(std::shared_ptr<PageHost> pages) {
    const std::lock_guard lock(mutex_);
    pages_ = std::move(pages);
  }
  void eval_in_page(std::string_view webview_label, std::string script) override {
    if (std::shared_ptr<PageHost> pages = connected()) {
      pages->eval_in_page(webview_label, std::move(script));
    }
  }
  bool webview_exists(std::string_view webview_label) const override {
    const std::shared_ptr<PageHost> pages = connected();
    return pages && pages->webview_exists(webview_label);
  }

 private:
  std::shared_ptr<PageHost> connected() const {
    const std::lock_guard lock(mutex_);
    return pages_;
  }
  mutable std::mutex mutex_;
  std::shared_ptr<PageHost> pages_;
};

HttpResponse command_response(const CommandOutcome& outcome) {
  HttpResponse response;
  const Bytes* bytes = std::get_if<Bytes>(&outcome.value);
  response.headers = {
      {"Content-Type", bytes != nullptr ? "application/octet-stream" : "application/json"},
      {std::string(names::kResponseStatusHeader), outcome.ok ? "ok" : "error"}};
  for (auto& header : cors_headers()) {
    response.headers.push_back(std::move(header));
  }
  const JsonText* written = std::get_if<JsonText>(&outcome.value);
  response.body = bytes != nullptr     ? bytes->data
                  : written != nullptr ? written->text
                                       : json_text(std::get<Json>(outcome.value));
  return response;
}

Bridge::Bridge(BridgeSettings settings)
    : settings_(std::move(settings)), pages_(std::make_shared<PageRelay>()) {
  if (!settings_.error_output) {
    settings_.error_output = write_to_standard_error;
  }
  services_.reset(new BridgeServices{.pages = pages_,
                                     .channel_data = std::make_shared<ChannelDataQueue>(),
                                     .events = EventHub(pages_),
                                     .resources = {},
                                     .platform = settings_.platform});
}

void Bridge::connect_pages(std::shared_ptr<PageHost> pages) {
  pages_->connect(std::move(pages));
}

void Bridge::serve_bridge_request(BridgeRequest request, HttpResponder responder) {
  if (request.method == "OPTIONS") {
    HttpResponse preflight{.status = 200, .headers = {{"Access-Control-Allow-Headers", "*"}}};
    for (auto& header : cors_headers()) {
      preflight.headers.push_back(std::move(header));
    }
    std::move(responder).respond(std::move(preflight));
    return;
  }
  if (request.method != "POST") {
    std::move(responder).respond(plain_text_response(405, "only POST and OPTIONS are allowed"));
    return;
  }
  if (!pages_->webview_exists(request.sender.webview_label)) {
    std::move(responder).respond(plain_text_response(500, "failed to acquire webview reference"));
    return;
  }
  CallReading reading = read_bridge_request_head(request, settings_.invoke_key);
  if (const auto* refused = std::get_if<RefusedCall>(&reading)) {
    std::move(responder).respond(plain_text_response(refused->status, refused->text));
    return;
  }
  if (const auto* wrong = std::get_if<WrongInvokeKey>(&reading)) {
    log_wrong_key("request", wrong->command);
    // Unanswered on purpose: the transport ends the request as a bare failure, which reaches no
    // callback and tells the page nothing.
    return;
  }
  auto call = std::get<ParsedCall>(std::move(reading));
  Result<JudgedCall> judged = judge(call, request.sender);
  if (!judged) {
    // Answered before a byte of the body is read: the engine lets go of it with the request.
    std::move(responder).respond(
        command_response({.ok = false, .value = Json(judged.error().message())}));
    return;
  }
  if (reads_payload(call)) {
    std::variant<Reply, RefusedCall> payload = read_bridge_request_payload(request);
    if (const auto* refused = std::get_if<RefusedCall>(&payload)) {
      std::move(responder).respond(plain_text_response(refused->status, refused->text));
      return;
    }
    call.payload = std::get<Reply>(std::move(payload));
  }
  auto shared_responder = std::make_shared<HttpResponder>(std::move(responder));
  run(std::move(judged).value(), std::move(call), std::move(request.sender),
      [shared_responder](CommandOutcome outcome) {
        std::move(*shared_responder).respond(command_response(outcome));
      });
}

void Bridge::handle_bridge_message(BridgeMessage message) {
  if (!message.sender.top_frame) {
    // A sub-frame is another document than the one the shell's scripts run in, and may be of
    // another origin: it gets no answer at all.
    log_refusal("sub-frame", "dropped a bridge message from a sub-frame in window " +
                                 json_text(Json(message.sender.window_label)));
    return;
  }
  CallReading reading = read_bridge_message_head(message.text, settings_.invoke_key);
  if (const auto* refused = std::get_if<RefusedCall>(&reading)) {
    pages_->eval_in_page(message.sender.webview_label, console_error_script(refused->text));
    return;
  }
  if (std::holds_alternative<WrongInvokeKey>(reading)) {
    log_wrong_key("message", "");
    return;
  }
  auto call = std::get<ParsedCall>(std::move(reading));
  // Judged by the document that posted the message, as its engine told it.
  call.page_url = message.sender.document_url;
  MessageReplyTarget target{
      .channel = {.pages = pages_,
                  .queue = services_->channel_data,
                  .webview_label = message.sender.webview_label,
                  .callback = call.callback,
                  .document = message.sender.document},
      .error_callback = call.error,
  };
  Result<JudgedCall> judged = judge(call, message.sender);
  if (!judged) {
    // Refusals are answered by direct evaluation, which needs nothing of the rest of the message.
    deliver_message_reply(target, {.ok = false, .value = Json(judged.error().message())});
    return;
  }
  if (Result<void> body = read_bridge_message_body(message.text, call, reads_payload(call));
      !body) {
    pages_->eval_in_page(message.sender.webview_label,
                         console_error_script(body.error().message()));
    return;
  }
  target.direct_only = call.command == names::kChannelFetchCommand || call.custom_protocol_blocked;
  run(std::move(judged).value(), std::move(call), std::move(message.sender),
      [target = std::move(target)](CommandOutcome outcome) {
        deliver_message_reply(target, std::move(outcome));
      });
}

void Bridge::webview_destroyed(std::string_view webview_label) {
  services_->events.release_webview(webview_label);
  services_->resources.release_webview(webview_label);
  services_->channel_data->release_webview(webview_label);
  for (const auto& cleanup : webview_cleanups_) {
    cleanup(webview_label);
  }
}

void Bridge::on_webview_destroyed(std::function<void(std::string_view)> cleanup) {
  webview_cleanups_.push_back(std::move(cleanup));
}

void Bridge::log_refusal(std::string_view kind, std::string line) {
  refusal_log_.write(settings_.error_output, kind, std::move(line));
}

void Bridge::log_wrong_key(std::string_view transport, std::string_view command) {
  // Neither key goes into the line: the expected one is the secret, and the received one may be
  // a near miss of it. The command is cut short: it is the sender's text.
  std::string line = "dropped a bridge " + std::string(transport) + " with a wrong invoke key";
  if (!command.empty()) {
    line += ", for command " + json_text(Json(excerpt(command, kMaxQuotedInput)));
  }
  log_refusal("wrong key", std::move(line));
}

Result<Bridge::JudgedCall> Bridge::judge(const ParsedCall& head, const PageSender& sender) {
  const appdef::CallOrigin origin{
      .window_label = sender.window_label,
      .webview_label = sender.webview_label,
      .kind = appdef::classify_origin(head.page_url, settings_.platform),
      .page_url = head.page_url,
  };
  Result<appdef::AuthorizedCall> authorized = appdef::authorize_invocation(
      settings_.permissions, head.command, origin, names::kChannelFetchCommand);
  if (!authorized) {
    log_refusal("command", "refused bridge command " +
                               json_text(Json(excerpt(head.command, kMaxQuotedInput))) + " from " +
                               (origin.kind == appdef::OriginKind::local ? "local" : "remote") +
                               " content in window " + json_text(Json(sender.window_label)));
    return authorized.error();
  }
  const CommandHandler* handler = commands_.find(authorized->plugin, authorized->command);
  if (handler == nullptr) {
    return Error("Command " + authorized->command + " not found");
  }
  return JudgedCall{.authorized = std::move(authorized).value(), .handler = handler};
}

void Bridge::run(JudgedCall judged, ParsedCall call, PageSender sender, Responder::Sink reply) {
  (*judged.handler)(Invocation{
      .key = call.command,
      .plugin = std::move(judged.authorized.plugin),
      .command = std::move(judged.authorized.command),
      .payload = std::move(call.payload),
      .headers = std::move(call.headers),
      .sender = std::move(sender),
      .grants = std::move(judged.authorized.grants),
      .responder = Responder(call.command, std::move(reply)),
      .services = services_.get(),
  });
}

}  // namespace parvane::bridge
