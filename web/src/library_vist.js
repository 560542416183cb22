// The functions the WebAssembly core imports from the page
// (src/os/web/page.h). Each hands over to `Module.page`, the hooks
// that web/src/core.js gives the module for the run under way.
mergeInto(LibraryManager.library, {
  vist_page_wait_keys: function () {
    // A wait the page can answer at once (keys typed ahead) does not unwind.
    return Asyncify.handleSleep(function (wakeUp) {
      var outcome = Module['page'].waitKeys();
      if (typeof outcome === 'number') wakeUp(outcome);
      else outcome.then(wakeUp);
    });
  },
  vist_page_take_keys: function (buffer, size, eventDone) {
    var taken = Module['page'].takeKeys(HEAPU8.subarray(buffer, buffer + size));
    HEAP32[eventDone >> 2] = taken.eventDone ? 1 : 0;
    return taken.count;
  },
  vist_page_drop_keys: function () {
    Module['page'].dropKeys();
  },
  vist_page_take_break: function () {
    return Module['page'].takeBreak() ? 1 : 0;
  },
  vist_page_show: function (terminal, terminalLength, text, textLength, answers) {
    Module['page'].show(HEAPU8.slice(terminal, terminal + terminalLength),
                        UTF8ToString(text, textLength), answers);
  },
  vist_page_file_size: function (name) {
    return Module['page'].fileSize(UTF8ToString(name));
  },
  vist_page_file_read: function (name, buffer, size) {
    Module['page'].readFile(UTF8ToString(name), HEAPU8.subarray(buffer, buffer + size));
  },
  vist_page_run_ended: function (how, explanation, explanationLength, record, recordLength) {
    Module['page'].runEnded(UTF8ToString(how), UTF8ToString(explanation, explanationLength),
                            UTF8ToString(record, recordLength));
  },
  vist_page_table_checked: function (words, wordsLength, record, recordLength, fault) {
    Module['page'].tableChecked(UTF8ToString(words, wordsLength), UTF8ToString(record, recordLength),
                                fault !== 0);
  },
  vist_page_swept: function (values, count, status, text, textLength) {
    Module['page'].swept(values ? HEAPF32.slice(values >> 2, (values >> 2) + count) : null, status,
                         text ? UTF8ToString(text, textLength) : '');
  },
});
