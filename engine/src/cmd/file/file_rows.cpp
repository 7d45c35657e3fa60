// The session and file family's catalogue rows, in menu order.
#include <span>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/file/file_commands.hpp"
#include "tessaphon/engine/cmd/file/session_commands.hpp"
#include "tessaphon/engine/cmd/file/session_info_commands.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/io/render/bounce_commands.hpp"

namespace tessaphon::engine {

namespace {

using enum CommandFlags;

constexpr CommandSpec kFileRows[] = {
    command_row("Cmd+N", "session.new", "New...", {"File"},
                "{name?: 'Untitled', sample_rate?: 48000, bit_depth?: 24, template?: blank|demo}", always_available,
                Journaled, session_new_command),
    command_row("Cmd+O", "session.open", "Open Session...", {"File"}, "{path}", always_available, Journaled,
                session_open_command),
    command_row("Cmd+Shift+W", "session.close", "Close Session", {"File"}, "{}", always_available, Journaled,
                session_close_command),
    command_row("Cmd+S", "session.save", "Save Session", {"File"}, "{path?, replace?: false}", always_available,
                Journaled, session_save_command),
    command_row("Cmd+Shift+S", "session.save_as", "Save Session As...", {"File"}, "{path, replace?: false}",
                always_available, Journaled, session_save_as_command),
    command_row(std::nullopt, "session.save_copy", "Save Session Copy In...", {"File"}, "{path, replace?: false}",
                always_available, Journaled, session_save_copy_command),
    command_row(std::nullopt, "session.save_template", "Save As Template...", {"File"}, "{path, replace?: false}",
                always_available, Journaled, session_save_template_command),
    command_row(std::nullopt, "session.revert", "Revert Session to Saved...", {"File"}, "{}", require_saved_session,
                Journaled, session_revert_command),
    command_row("Cmd+Shift+I", "file.import_audio", "Audio...", {"File", "Import"},
                "{path | paths: [..], track?: target track, at?: position, new_tracks?: true (default; false uses "
                "`track` or the selected audio track)}",
                always_available, JournaledUndoable, file_import_audio_command),
    command_row("Cmd+Alt+I", "file.import_midi", "MIDI...", {"File", "Import"}, "{path, at?}", always_available,
                JournaledUndoable, file_import_midi_command),
    command_row("Cmd+Ctrl+I", "file.import_video", "Video...", {"File", "Import"},
                "{path, at?} \u2014 adds a Video track clip for the movie's picture (H.264, ProRes, Motion JPEG) and "
                "imports its audio onto a new track",
                always_available, JournaledUndoable, file_import_video_command),
    command_row("Cmd+Alt+B", "file.bounce_mix", "Bounce Mix...", {"File"},
                "{path, format?: wav|aiff|flac, bit_depth?: 16|24|32f, start?, end?, source?: main|bus name, "
                "normalize?: false, dither?: true, fold_down?: stereo}",
                always_available, Journaled, handle_bounce_mix),
    command_row(std::nullopt, "file.bounce_stems", "Bounce Stems...", {},
                "{dir, format?: wav|aiff|flac, bit_depth?: 16|24|32f, start?, end?, dither?: true, fold_down?: "
                "stereo}",
                require_tracks, Journaled, handle_bounce_stems),
    command_row(std::nullopt, "file.export_midi", "MIDI...", {"File", "Export"}, "{path, tracks?}", always_available,
                Journaled, file_export_midi_command),
    command_row(std::nullopt, "file.export_session_text", "Session Info as Text...", {"File", "Export"},
                "{path?, replace?: false}", always_available, Journaled, file_export_session_text_command),
    command_row("Cmd+Shift+K", "file.export_clips", "Export Clips as Files...", {}, "{dir, clips?, format?: wav}",
                always_available, Journaled, file_export_clips_command),
    command_row(std::nullopt, "file.export_selected_tracks_as_session", "Selected Tracks as New Session...",
                {"File", "Export"}, "{path, tracks?, replace?: false}", require_selection, Journaled,
                file_export_selected_tracks_command),
    command_row(std::nullopt, "file.export_rorureru", "MusicXML...", {"File", "Export"},
                "{path, tracks?} \u2014 MIDI tracks as MusicXML (.musicxml)", always_available, Journaled,
                file_export_musicxml_command),
    command_row(std::nullopt, "file.send_to_rorureru", "MusicXML", {"File", "Send To..."},
                "{path?, tracks?} \u2014 writes MusicXML for a notation program (to the temp folder when no `path`)",
                always_available, Journaled, file_send_musicxml_command),
    command_row("Cmd+P", "file.print_score", "Print Score...", {"File"},
                "{path?, tracks?} \u2014 engraves the MIDI tracks as a printable SVG page", always_available, Journaled,
                file_print_score_command),
    command_row(std::nullopt, "file.score_setup", "Score Setup...", {"File"},
                "{title?, composer?, bars_per_system?: 1..16, show_track_names?: bool} \u2014 returns the current "
                "setup",
                always_available, JournaledUndoable, file_score_setup_command),
    command_row(std::nullopt, "file.export_clip_groups", "Export Clip Groups...", {},
                "{path, clips?} \u2014 writes a .tsgrp clip group file with its audio", always_available, Journaled,
                file_export_clip_groups_command),
    command_row(std::nullopt, "file.import_clip_groups", "Clip Groups...", {"File", "Import"},
                "{path, track?: first target track, at?}", always_available, JournaledUndoable,
                file_import_clip_groups_command),
    command_row(std::nullopt, "file.get_info", "Get Info...", {"File"}, "{}", always_available, Neither,
                file_get_info_command),
    command_row("Cmd+Q", "app.quit", "Quit", {}, "{}", always_available, Journaled, app_quit_command),
};

}  // namespace

std::span<const CommandSpec> file_command_list() { return kFileRows; }

}  // namespace tessaphon::engine
