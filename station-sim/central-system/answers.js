'use strict';
// Schema-valid answers to the charge point's calls. A test can replace the
// answer of an action, leave an action (or one idTag's Authorize) unanswered,
// or give an idTag another status.
const { NOREPLY } = require('ocpp-rpc');

class Answers {
    constructor({ heartbeatInterval = 60, bootStatus = 'Accepted' } = {}) {
        this.heartbeatInterval = heartbeatInterval;
        this.bootStatus = bootStatus;
        this.overrides = new Map();   // action -> {result} | {noReply: true}
        this.idTags = new Map();      // idTag -> {status} | {noReply: true}
        this.nextTransactionId = 1;
    }

    setAnswer(action, answer) {
        if (answer && (answer.result !== undefined || answer.noReply)) this.overrides.set(action, answer);
        else this.overrides.delete(action);
    }

    setIdTag(idTag, answer) {
        if (answer && (answer.status || answer.noReply)) this.idTags.set(idTag, answer);
        else this.idTags.delete(idTag);
    }

    idTagInfo(idTag) {
        const answer = this.idTags.get(idTag);
        return { status: (answer && answer.status) || 'Accepted' };
    }

    answer(method, params) {
        const override = this.overrides.get(method);
        if (override) return override.noReply ? NOREPLY : override.result;
        const now = new Date().toISOString();
        switch (method) {
        case 'BootNotification':
            return { status: this.bootStatus, currentTime: now, interval: this.heartbeatInterval };
        case 'Heartbeat':
            return { currentTime: now };
        case 'Authorize': {
            const answer = this.idTags.get(params.idTag);
            return answer && answer.noReply ? NOREPLY : { idTagInfo: this.idTagInfo(params.idTag) };
        }
        case 'StartTransaction':
            return { transactionId: this.nextTransactionId++, idTagInfo: this.idTagInfo(params.idTag) };
        case 'StopTransaction':
            return params.idTag ? { idTagInfo: this.idTagInfo(params.idTag) } : {};
        case 'DataTransfer':
        case 'SignCertificate':
            return { status: 'Accepted' };
        default:
            // StatusNotification, MeterValues and the other notifications answer with {}.
            return {};
        }
    }
}

module.exports = { Answers };
