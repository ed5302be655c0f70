'use strict';
// Local OCPP 1.6-J central system for tests and the run command.
//
//   node server.js --port N [--host 127.0.0.1] [--record FILE]
//        [--heartbeat-interval S] [--boot-status Accepted|Pending|Rejected]
//        [--password TEXT] [--tls-cert FILE --tls-key FILE]
//
// Records every connection, call, result, error, strictValidationFailure and
// badMessage as JSON lines (stdout and --record). Commands on stdin, one JSON
// object per line:
//   {"cmd":"call","action":A,"params":{...}[,"identity":ID][,"tag":T]}
//   {"cmd":"answer","action":A[,"result":{...}|"noReply":true]}   (neither: back to the default)
//   {"cmd":"idTag","idTag":X[,"status":S|"noReply":true]}          (Authorize and transactions)
//   {"cmd":"raw","message":TEXT[,"identity":ID]}
//   {"cmd":"fragments","message":TEXT,"pieces":N[,"identity":ID]}  (one text message in N WebSocket fragments)
//   {"cmd":"close"[,"identity":ID]}
// A "seq" number in a command comes back in its commandDone (answer, idTag,
// raw, close), commandResult or commandError record.
const fs = require('fs');
const https = require('https');
const readline = require('readline');
const { RPCServer } = require('ocpp-rpc');
const { Answers } = require('./answers');
const { Recorder } = require('./recorder');

function parseOptions(argv) {
    const options = { host: '127.0.0.1', heartbeatInterval: 60, bootStatus: 'Accepted' };
    const names = {
        '--port': 'port', '--host': 'host', '--record': 'record', '--password': 'password',
        '--heartbeat-interval': 'heartbeatInterval', '--boot-status': 'bootStatus',
        '--tls-cert': 'tlsCert', '--tls-key': 'tlsKey',
    };
    for (let i = 2; i < argv.length; i += 2) {
        const name = names[argv[i]];
        if (!name || i + 1 >= argv.length) throw new Error(`bad option ${argv[i]}`);
        options[name] = argv[i + 1];
    }
    if (!options.port) throw new Error('--port is required');
    options.port = Number(options.port);
    options.heartbeatInterval = Number(options.heartbeatInterval);
    if (Boolean(options.tlsCert) !== Boolean(options.tlsKey)) throw new Error('--tls-cert needs --tls-key');
    return options;
}

function watchClient(client, recorder, answers) {
    const identity = client.identity;
    const log = (event, fields) => recorder.record(event, { identity, ...fields });
    log('connect', { protocol: client.protocol });
    client.on('message', ({ message, outbound }) => log('message', { outbound, message: message.toString() }));
    client.on('call', ({ messageId, outbound, payload }) =>
        log('call', { outbound, messageId: messageId || payload[1], method: payload[2], params: payload[3] }));
    client.on('callResult', ({ messageId, outbound, method, params, result }) =>
        log('callResult', { outbound, messageId, method, params, result }));
    client.on('callError', ({ messageId, outbound, method, params, error }) =>
        log('callError', { outbound, messageId, method, params, error: { code: error.rpcErrorCode, message: error.message } }));
    client.on('strictValidationFailure', ({ messageId, method, params, result, outbound, isCall, error }) =>
        log('strictValidationFailure', { messageId, method, params, result, outbound, isCall, error: error.message }));
    client.on('badMessage', ({ buffer, error }) =>
        log('badMessage', { message: buffer.toString(), error: error.message }));
    client.on('close', ({ code, reason }) => log('disconnect', { code, reason: String(reason) }));
    client.handle(({ method, params }) => answers.answer(method, params));
}

function pickClient(clients, identity) {
    if (identity !== undefined) return clients.get(identity);
    return Array.from(clients.values()).pop();
}

async function runCommand(command, clients, answers, recorder) {
    const { tag, seq } = command;
    const done = () => recorder.record('commandDone', { seq, cmd: command.cmd });
    switch (command.cmd) {
    case 'answer':
        answers.setAnswer(command.action, command);
        return done();
    case 'idTag':
        answers.setIdTag(command.idTag, command);
        return done();
    }
    const client = pickClient(clients, command.identity);
    if (!client) throw new Error('no station connected');
    switch (command.cmd) {
    case 'call':
        try {
            const result = await client.call(command.action, command.params || {});
            recorder.record('commandResult', { seq, tag, action: command.action, result });
        } catch (error) {
            recorder.record('commandError', { seq, tag, action: command.action, error: error.message });
        }
        return;
    case 'raw':
        client.sendRaw(command.message);
        return done();
    case 'fragments': {
        const text = String(command.message);
        const pieces = Math.max(1, Number(command.pieces) || 2);
        const size = Math.ceil(text.length / pieces);
        for (let i = 0; i < pieces; i++)
            client._ws.send(text.slice(i * size, (i + 1) * size), { fin: i === pieces - 1 });
        return done();
    }
    case 'close':
        await client.close({ code: 1000 });
        return done();
    default:
        throw new Error(`unknown command ${command.cmd}`);
    }
}

async function main() {
    const options = parseOptions(process.argv);
    const recorder = new Recorder(options.record);
    const answers = new Answers(options);
    const clients = new Map();
    const server = new RPCServer({ protocols: ['ocpp1.6'], strictMode: true });

    if (options.password !== undefined) {
        server.auth((accept, reject, handshake) => {
            const password = handshake.password ? handshake.password.toString('utf8') : undefined;
            if (password === options.password) return accept();
            // The password itself is never recorded.
            recorder.record('authRejected', { identity: handshake.identity, passwordGiven: password !== undefined });
            reject(401);
        });
    }
    server.on('client', (client) => {
        clients.set(client.identity, client);
        client.on('close', () => { if (clients.get(client.identity) === client) clients.delete(client.identity); });
        watchClient(client, recorder, answers);
    });

    if (options.tlsCert) {
        const httpsServer = https.createServer({
            cert: fs.readFileSync(options.tlsCert), key: fs.readFileSync(options.tlsKey),
        });
        httpsServer.on('upgrade', server.handleUpgrade);
        await new Promise((resolve) => httpsServer.listen(options.port, options.host, resolve));
    } else {
        await server.listen(options.port, options.host);
    }
    recorder.record('listening', { host: options.host, port: options.port, tls: Boolean(options.tlsCert) });

    const input = readline.createInterface({ input: process.stdin });
    input.on('line', (line) => {
        if (!line.trim()) return;
        let command;
        try {
            command = JSON.parse(line);
        } catch (error) {
            recorder.record('commandError', { error: `not JSON: ${line}` });
            return;
        }
        runCommand(command, clients, answers, recorder)
            .catch((error) => recorder.record('commandError', { seq: command.seq, tag: command.tag, error: error.message }));
    });
}

main().catch((error) => {
    process.stderr.write(`central-system: ${error.message}\n`);
    process.exit(1);
});
